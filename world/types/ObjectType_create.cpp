// Placing a generic object: its bodies, its look and its start.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_world_tree.h"
#include "platform/ArgPack.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/res_types.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/ObjectType.h"
#include "world/types/world_body_of.h"

#include <new>

namespace {

// Ids from here up belong to records made at run time.
constexpr uint32_t kRunTimeIds = 0xFFFF0000u;

struct Pose {
    Vector3 position;
    Matrix3 rotation;
};

// The element's pose in the world: R x element position + position and
// R x element orientation.
Pose world_pose(const Pose& object, const TypeBody& element) {
    Pose out;
    world_element_pose(object.position, object.rotation, element, out.position, out.rotation);
    return out;
}

// Gives null when no body data can be acquired for the reference, so callers test the result
// before they touch flags.
RigidBody* body_of(ResourceRef& physics) {
    PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

// The body of one "body" or "trigger" element; the first body element's
// becomes the object's main body.
void place_volume(ObjectType* type, ObjectInstance* record, ResourceRef& object, RigidBody* root,
                  int index, const Pose& pose) {
    // The element keeps ownership of its definition and the placed bodies only use it, so one
    // loaded type can place many objects from the same definitions.
    const TypeBody& element = type->elements[index];
    BodyDefinition* definition = element.bodyDefinition();
    // An element without a definition is skipped on its own, and the remaining elements are still
    // placed.
    if (definition == nullptr) {
        return;
    }
    RigidBody* body = nullptr;
    if (root != nullptr) {
        // With a root, the volume becomes a body attached to it. The owner has to be bound by hand
        // here, because only the root was made through PhysicsRef::create with the object as its
        // owner. Event code such as touched finds an object through its body's owner.
        body = phys_world->createAttachedBody(root, definition, pose.position, &pose.rotation);
        if (body == nullptr) {
            return;
        }
        body->owner.bind(object.getResource());
        if (index == type->firstBody) {
            world_name_body(object, body, "obone", record->mainBody);
        }
    } else {
        // Without a root this is the single volume of a simple object, so its body goes straight
        // into record->physics, and mainBody refers to the same instance when the element is the
        // first body.
        if (PhysicsRef::create(record->physics, object, definition, pose.position, &pose.rotation,
                               nullptr) == 0) {
            return;
        }
        body = body_of(record->physics);
        if (index == type->firstBody) {
            record->mainBody.assign(record->physics);
        }
    }
    // Trigger volumes report touches without pushing anything. The flag goes on the body, not on
    // the shared definition, once the body exists.
    if (body != nullptr && element.kind == TYPEBODY_AREA) {
        body->flags |= RB_TOUCHONLY;
    }
}

// The look of one "render" element: "r_object" with its bone "bone00" riding
// the main body in the first body element's axes, or placed in the world
// when the object has no body element.
void place_look(ObjectType* type, ObjectInstance* record, ResourceRef& object, int index,
                const Pose& pose) {
    TypeBody& element = type->elements[index];
    if (RenderRef::create(record->render, object, element.resource, "r_object") == 0) {
        return;
    }
    // The bone is looked up on the render instance just made, so creation has to succeed first.
    uint32_t bone = RenderRef::getBoneId(record->render, "bone00");
    if (type->firstBody < 0) {
        Pose placed = world_pose(pose, element);
        RenderRef::setBoneMatrix3x3(record->render, bone, nullptr, &placed.position,
                                    &placed.rotation);
        return;
    }
    // The look is attached to the main body, so its pose must be expressed relative to the first
    // body element and not to the object.
    const TypeBody& base = type->elements[type->firstBody];
    Vector3 position;
    Matrix3 rotation;
    world_object_look_pose(base, element, position, rotation);
    BodyDefinition* definition = base.bodyDefinition();
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    // The shape's coreOffset is taken off the relative position. A look at (0, 2, 0) from the
    // base, with a core offset of (0, 0.5, 0), is set at (0, 1.5, 0).
    if (shape != nullptr) {
        position.addScaled(shape->coreOffset, -1.0f);
    }
    RenderRef::setBoneMatrix3x3(record->render, bone, &record->mainBody, &position, &rotation);
}

} // namespace

void world_object_look_pose(const TypeBody& base, const TypeBody& element, Vector3& position,
                            Matrix3& rotation) {
    // For a rotation matrix the transpose is the inverse, so multiplying by it undoes the base's
    // orientation. If the base turns x into z, an element lying 2 along z from the base comes out
    // at 2 along x. Both orientations must be pure rotations for this to hold.
    Matrix3 back;
    back.setTranspose(base.orientation);
    rotation.setProduct(back, element.orientation);
    Vector3 offset = element.position;
    offset.addScaled(base.position, -1.0f);
    position.setRotated(back, offset);
}

// Null when the record cannot be allocated; otherwise the record is returned even if some of its
// bodies or looks could not be made.
NativeInstance* ObjectType::createInstance(ResourceRef& object, const char* params) {
    auto* record = new (std::nothrow) ObjectInstance;
    if (record != nullptr) {
        place(record, object, params);
    }
    return record;
}

void ObjectType::place(ObjectInstance* record, ResourceRef& object, const char* params) {
    // load is virtual, so a derived type runs its own version here before any element is read.
    if (loadCount == 0) {
        load();
    }
    // The self reference is set first because setEventMask at the end, and later the timers and
    // destruction requests, go through it.
    record->self.assign(object);
    record->splashCount = 0;
    Pose pose;
    world_read_pose(params, pose.position, pose.rotation);

    RigidBody* root = nullptr;
    if (compound != 0) {
        BodyDefinition* box =
            phys_world->createDefinition(1.0f, SHAPE_BOX, 1.0f, 1.0f, 1.0f, nullptr);
        // If no physics instance takes the box, its definition is destroyed here, since nothing
        // else holds it.
        if (box != nullptr && PhysicsRef::create(record->physics, object, box, pose.position,
                                                 &pose.rotation, nullptr) != 0) {
            root = body_of(record->physics);
        } else if (box != nullptr) {
            phys_world->destroyDefinition(box);
        }
        if (root != nullptr) {
            root->flags |= RB_HASATTACHED;
        }
    }
    for (int i = 0; i < elementCount; ++i) {
        const TypeBody& element = elements[i];
        if (element.kind == TYPEBODY_BODY || element.kind == TYPEBODY_AREA) {
            // A compound object whose root failed gets no volumes, because each would otherwise be
            // created as the object's own physics instance and replace the one before. Its looks
            // are still tried.
            if (compound == 0 || root != nullptr) {
                place_volume(this, record, object, root, i, world_pose(pose, element));
            }
        } else if (element.kind == TYPEBODY_RENDER) {
            place_look(this, record, object, i, pose);
        }
    }
    // The root's mass depends on what is attached to it, so it is updated once, after the loop has
    // attached everything.
    if (root != nullptr) {
        phys_world->updateCompoundMass(root);
    }
    record->health = initialHealth;
    // With init 0 the whole block is skipped: the body is not put to sleep and the health stays
    // exactly as the descriptor gave it.
    RigidBody* body = init != 0 ? body_of(record->physics) : nullptr;
    if (body != nullptr) {
        if ((body->flags & RB_ASLEEP) == 0) {
            // Sleep is requested on the attachment root so that a compound object rests as one.
            body->attachmentRoot()->sleep();
        }
        // A massless body with no health of its own gets 1, which makes it pass the health > 0
        // test for collision damage. Other objects keep the negative value and are spared.
        if (initialHealth < 0.0f && BodyDefinition::isMassless(body->bodyDefinition())) {
            record->health = 1.0f;
        }
    }
    // Runs after all bodies and looks are placed, so the bounds are refitted to the finished
    // object before it is relocated in the tree.
    Resource* own = object.getResource();
    if (own != nullptr && own->id >= kRunTimeIds) {
        phys_refit_tree_bounds(own);
        phys_relocate_in_tree(own);
    }
    GameRef::setEventMask(record->self, WORLD_OBJECT_EVENT_MASK);
}

int ObjectType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    // The physics and render instances are destroyed through the record's references, and the net
    // node is unbound from it, so the delete must come last.
    auto* object = static_cast<ObjectInstance*>(record);
    object->physics.destroy();
    object->render.destroy();
    GameType::unbindNetNode(object);
    delete object;
    return 1;
}

void ObjectType::reCreate(NativeInstance* record, ArgPack* pack) {
    // Values that are not supplied stay 0, so a null pack puts the object at the origin with zero
    // angles.
    float values[6] = {};
    if (pack != nullptr) {
        pack->read("ffffff", &values[0], &values[1], &values[2], &values[3], &values[4],
                   &values[5]);
    }
    Vector3 position;
    Matrix3 rotation;
    world_set_pose(position, rotation, values);
    PhysicsRef::setMatrix(static_cast<ObjectInstance*>(record)->physics, &position, &rotation);
}
