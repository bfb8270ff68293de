// The natives of the script class Vector3 (fields "x", "y", "z"): rotations,
// length, normalising, and the constructor from an orientation.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"

#include <cstdint>

namespace {

// this = m this.
void rotate_self(Instance* self, const Matrix3& m) {
    Vector3 value;
    bind_read_vector3(self, &value);
    value.setRotated(m, value);
    bind_write_vector3(self, value);
}

// Unpacks a call that takes one Ypr. Result: the object called on; m holds
// the orientation's rotation (a null Ypr is no rotation).
Instance* self_and_rotation(CallInfo* info, Matrix3* m) {
    Instance* self = nullptr;
    Instance* orientation = nullptr;
    info->parseParameters(&self, &orientation);
    Ypr angles;
    bind_read_ypr(orientation, &angles);
    m->setFromYpr(angles);
    return self;
}

// Vector3(Ypr): the orientation's unit forward direction, its local -z axis.
std::intptr_t vector3_from_ypr(CallInfo* info) {
    Matrix3 m;
    if (Instance* self = self_and_rotation(info, &m)) {
        bind_write_vector3(self, {-m.m[0][2], -m.m[1][2], -m.m[2][2]});
    }
    return 0;
}

// rotate(Ypr): by the orientation's rotation.
std::intptr_t vector3_rotate_ypr(CallInfo* info) {
    Matrix3 m;
    if (Instance* self = self_and_rotation(info, &m)) {
        rotate_self(self, m);
    }
    return 0;
}

// rotate(axis, angle): by angle radians about the axis; an axis too short to
// have a direction leaves the vector as it is.
std::intptr_t vector3_rotate_axis(CallInfo* info) {
    Instance* self = nullptr;
    Instance* axisObject = nullptr;
    float angle = 0.0f;
    info->parseParameters(&self, &axisObject, &angle);
    if (self == nullptr) {
        return 0;
    }
    Vector3 axis;
    bind_read_vector3(axisObject, &axis);
    Matrix3 m;
    m.setIdentity();
    m.setFromAxisAngle(axis.x, axis.y, axis.z, angle);
    rotate_self(self, m);
    return 0;
}

float vector3_length(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    Vector3 value;
    bind_read_vector3(self, &value);
    return value.length();
}

// A vector of length 0 stays as it is.
std::intptr_t vector3_normalize(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    if (self == nullptr) {
        return 0;
    }
    Vector3 value;
    bind_read_vector3(self, &value);
    value.normalize();
    bind_write_vector3(self, value);
    return 0;
}

} // namespace

void bind_vector3_natives(JavaMachine* machine) {
    machine->addNative("LVector3;", "rotate", "(LYpr;)V", vector3_rotate_ypr);
    machine->addNative("LVector3;", "length", "()F", vector3_length);
    machine->addNative("LVector3;", "normalize", "()V", vector3_normalize);
    machine->addNative("LVector3;", "rotate", "(LVector3;F)V", vector3_rotate_axis);
    machine->addNative("LVector3;", "<init>", "(LYpr;)", vector3_from_ypr);
}
