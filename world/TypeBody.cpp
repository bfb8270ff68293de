/*
 * Reads the poses and shapes of a type's bodies from text or argument packs and builds body
 * definitions from them. The line readers fill a TypeBodyLine, world_set_pose turns six numbers
 * into position and orientation, and world_shape_definition picks a shared, simple or hull shape.
 * A TypeBody keeps its definition through a handle, from ownDefinition until destroyDefinition.
 */
#include "world/TypeBody.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "platform/ArgPack.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "resources/ResourcePackage.h"
#include "resources/res_types.h"

namespace {

// The collision shape of the physics body type with the global id, loaded
// now; null when the id names none.
CollisionShape* body_type_shape(uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    ResourceRef handle;
    Resource* record = handle.set(id);
    if (record == nullptr || record->type != UC_TPHYSICSBODY) {
        return nullptr;
    }
    auto* data = static_cast<PhysicsBodyTypeData*>(handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    return data != nullptr ? data->shape : nullptr;
}

struct ShapeWord {
    const char* word;
    int shapeType;
};

// Words not listed here are taken as the name of a hull by world_shape_definition.
const ShapeWord kShapeWords[] = {
    {"ball", SHAPE_SPHERE},    {"sphere", SHAPE_SPHERE},  {"box", SHAPE_BOX},
    {"rodx", SHAPE_CAPSULE_X}, {"rody", SHAPE_CAPSULE_Y}, {"rodz", SHAPE_CAPSULE_Z},
};

} // namespace

BodyDefinition* TypeBody::bodyDefinition() const {
    return definition.target() != nullptr ? definition.get<BodyDefinition>() : nullptr;
}

void TypeBody::ownDefinition(BodyDefinition* made) {
    definition.moveTo(made);
    if (made != nullptr) {
        // The definition's end is left to destroyDefinition, so the automatic deletion is switched
        // off.
        made->flags &= ~BD_AUTODELETE;
    }
}

void TypeBody::destroyDefinition() {
    // The pointer must be read before the release, after which the handle no longer gives it.
    BodyDefinition* owned = bodyDefinition();
    definition.release();
    if (owned != nullptr) {
        phys_world->destroyDefinition(owned);
    }
}

void TypeBody::setPose(const float pose[6]) {
    world_set_pose(position, orientation, pose);
}

// Elements 0 to 2 are the position, 3 to 5 the angles in the order Ypr::set takes them.
void world_set_pose(Vector3& position, Matrix3& orientation, const float pose[6]) {
    position.set(pose[0], pose[1], pose[2]);
    Ypr ypr;
    ypr.set(pose[3], pose[4], pose[5]);
    orientation.setFromYpr(ypr);
}

void world_read_pose(const char* params, Vector3& position, Matrix3& orientation) {
    // The zeros stand in for values that are not given: "1,2,3" gives position (1, 2, 3) with zero
    // angles, and null gives a zero pose.
    float values[6] = {};
    sys_sscanf(params != nullptr ? params : "", "%f,%f,%f,%f,%f,%f", &values[0], &values[1],
               &values[2], &values[3], &values[4], &values[5]);
    world_set_pose(position, orientation, values);
}

void world_read_pack_pose(const ArgPack* pack, Vector3& position, Matrix3& orientation) {
    float values[6] = {};
    if (pack != nullptr) {
        pack->read("ffffff", &values[0], &values[1], &values[2], &values[3], &values[4],
                   &values[5]);
    }
    world_set_pose(position, orientation, values);
}

BodyDefinition* world_numbered_definition(const ResourcePackage* package, const char* shape,
                                          float mass, bool* numbered) {
    // The scan stops at the first non-digit, so "12" and "12abc" both give 12, while "ball" and
    // "0" are not numbers. numbered stays true when the number leads to no shape, which lets the
    // caller tell a failed lookup from a word.
    int number = 0;
    *numbered = sys_sscanf(shape, "%d", &number) == 1 && number != 0;
    if (!*numbered || package == nullptr) {
        return nullptr;
    }
    // The number is local to the package and has to become a global id first.
    CollisionShape* shared = body_type_shape(package->globalId(static_cast<uint32_t>(number)));
    return shared != nullptr ? phys_world->createShapeDefinition(mass, shared) : nullptr;
}

BodyDefinition* world_shape_definition(const ResourcePackage* package, const char* shape,
                                       float mass, const float sizes[3]) {
    bool numbered = false;
    BodyDefinition* shared = world_numbered_definition(package, shape, mass, &numbered);
    // A number without a shape ends in null here instead of being tried as a hull name.
    if (numbered) {
        return shared;
    }
    for (const ShapeWord& row : kShapeWords) {
        if (sys_strcmp_case(shape, row.word, true) == 0) {
            return phys_world->createDefinition(mass, row.shapeType, sizes[0], sizes[1], sizes[2],
                                                nullptr);
        }
    }
    // The hull is made with sizes of 1.0; the sizes given by the caller are not used.
    return phys_world->createDefinition(mass, SHAPE_HULL, 1.0f, 1.0f, 1.0f, shape);
}

void world_read_body_line(const char* arguments, TypeBodyLine& out) {
    float* p = out.pose;
    // Reading stops at the first field that does not fit, and the rest of out keeps its values, so
    // defaults must be set beforehand. "0 0 1 0 0 0 50 box 1 2 3" gives mass 50 and a box with
    // sizes 1, 2, 3.
    sys_sscanf(arguments, "%f %f %f %f %f %f %f %s %f %f %f", &p[0], &p[1], &p[2], &p[3], &p[4],
               &p[5], &out.mass, out.shape, &out.sizes[0], &out.sizes[1], &out.sizes[2]);
}

void world_read_trigger_line(const char* arguments, TypeBodyLine& out) {
    float* p = out.pose;
    // The shape follows the pose directly; out.mass is not touched.
    sys_sscanf(arguments, "%f %f %f %f %f %f %s %f %f %f", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5],
               out.shape, &out.sizes[0], &out.sizes[1], &out.sizes[2]);
}

void world_read_render_line(const char* arguments, TypeBodyLine& out) {
    float* p = out.pose;
    // The leading type number is hexadecimal, so "1f" is 31. Mass, shape and sizes stay as they
    // were.
    sys_sscanf(arguments, "%x %f %f %f %f %f %f", &out.renderType, &p[0], &p[1], &p[2], &p[3],
               &p[4], &p[5]);
}

void world_element_pose(const Vector3& position, const Matrix3& rotation, const TypeBody& element,
                        Vector3& outPosition, Matrix3& outRotation) {
    // The element's offset is rotated before the position is added; the other order would rotate
    // the position too. With a quarter turn taking x to y, position (10, 0, 0) and offset (1, 0,
    // 0) give (10, 1, 0). outPosition is written before position is read, so they must be
    // different objects.
    outPosition.setRotated(rotation, element.position);
    outPosition.add(position);
    outRotation.setProduct(rotation, element.orientation);
}
