// The natives of the script class Ypr (fields "y", "p", "r"): the constructor
// from a direction.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"

#include <cstdint>

namespace {

// Ypr(Vector3): the orientation whose forward axis (-z) points along the
// direction, with roll 0.
std::intptr_t ypr_from_vector3(CallInfo* info) {
    Instance* self = nullptr;
    Instance* directionObject = nullptr;
    info->parseParameters(&self, &directionObject);
    if (self == nullptr) {
        return 0;
    }
    Vector3 direction;
    bind_read_vector3(directionObject, &direction);
    Ypr angles;
    angles.setFromDirection(direction);
    bind_write_ypr(self, angles);
    return 0;
}

} // namespace

void bind_ypr_natives(JavaMachine* machine) {
    machine->addNative("LYpr;", "<init>", "(LVector3;)", ypr_from_vector3);
}
