// Building, placing and destroying part objects.
#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/ArgPack.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_types.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartSlot.h"
#include "vehicles/PartType.h"
#include "vehicles/part_body.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/world_body_of.h"
#include "world/world_settings.h"

#include <new>

namespace {

// Collision, hit, text command, timer, GUI event.
constexpr uint32_t kPartEventMask = 0x10095;
constexpr uint32_t kBrakeLightColour = 0xFFFF0000u;

// The centre of mass of a definition's shape (where a body's origin sits
// relative to its record's position), zero for a massless definition when
// massOnly is set or without a shape.
Vector3 centre_of(const TypeBody& record, bool massOnly) {
    BodyDefinition* definition = record.bodyDefinition();
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    // A null definition also leaves shape null, so the test on inverseMass is reached only with a
    // valid definition.
    if (shape == nullptr || (massOnly && definition->inverseMass <= 0.0f)) {
        return Vector3{};
    }
    return shape->coreOffset;
}

// Makes one attached body for each body element of the type. An element whose body cannot be made
// is skipped and the others still follow.
void attach_bodies(PartType* type, PartInstance* record, ResourceRef& object, RigidBody* compound,
                   const Vector3& position, const Matrix3& rotation) {
    for (int i = 0; i < type->bodyCount; ++i) {
        const TypeBody& element = type->bodies[i];
        BodyDefinition* definition = element.bodyDefinition();
        if (element.kind != TYPEBODY_BODY || definition == nullptr) {
            continue;
        }
        // A body's origin is its centre of mass, so the element's pose alone is not enough.
        // Without any rotation, a centre of (0, 0.2, 0), an element at (1, 0, 0) and a part at
        // (10, 0, 0) put the body at (11, 0.2, 0).
        Vector3 local = centre_of(element, false);
        Vector3 offset;
        offset.setRotated(element.orientation, local);
        offset.add(element.position);
        Vector3 at;
        at.setRotated(rotation, offset);
        at.add(position);
        Matrix3 turned;
        turned.setProduct(rotation, element.orientation);
        RigidBody* body = phys_world->createAttachedBody(compound, definition, at, &turned);
        if (body == nullptr) {
            continue;
        }
        // The owner ties the body to its part: contact_side in the damage code compares owner ids
        // to find which side of a contact belongs to the part.
        body->owner.bind(object.getResource());
        if (i == type->mainBody) {
            // This fills mainPhysics, which the unsteered looks are later bound to and which
            // attach_click tests.
            world_name_body(object, body, "bbone", record->mainPhysics);
        }
        if (i == type->steeringBody) {
            // build_looks fetches the body from this reference to bind the steered looks, so
            // bodies have to be built before looks.
            record->steering.moveTo(body);
            ResourceRef steer;
            world_name_body(object, body, "steer", steer);
            body->flags |= RB_EFFECT;
        }
        // Where the type has a click area, that area takes the mouse rays and the other bodies
        // refuse them. Without one the bodies take the rays themselves, except those marked
        // noclick.
        if (type->clickArea.kind == TYPEBODY_AREA || (element.flags & PART_BODY_NOCLICK) != 0) {
            body->flags |= RB_NORAYCAST;
        }
        if ((element.flags & PART_BODY_NOCOLLISION) != 0) {
            body->flags |= RB_EFFECT;
        }
    }
}

// Has to run after attach_bodies, because an empty mainPhysics is how it learns that no main body
// was made.
void attach_click(PartType* type, PartInstance* record, ResourceRef& object, RigidBody* compound,
                  const Vector3& position, const Matrix3& rotation) {
    BodyDefinition* definition = type->clickArea.bodyDefinition();
    if (definition == nullptr) {
        return;
    }
    // This changes the type's own definition, so the bit stays cleared for parts of the type built
    // later.
    definition->flags &= ~BD_MASSLESS;
    Vector3 at;
    at.setRotated(rotation, type->clickArea.position);
    at.add(position);
    Matrix3 turned;
    turned.setProduct(rotation, type->clickArea.orientation);
    RigidBody* body = phys_world->createAttachedBody(compound, definition, at, &turned);
    if (body == nullptr) {
        return;
    }
    body->owner.bind(object.getResource());
    // Without a main body the click body takes its place: it gets the name "cbone" and becomes
    // mainPhysics as well.
    bool main = record->mainPhysics.getResource() == nullptr;
    world_name_body(object, body, main ? "cbone" : "click", record->clickPhysics);
    if (main) {
        record->mainPhysics.assign(record->clickPhysics);
    }
}

// A type with a main body gets a compound that carries its bodies and the click area. Other types
// get the click area alone as their body, or no body at all when there is none.
void build_bodies(PartType* type, PartInstance* record, ResourceRef& object,
                  const Vector3& position, const Matrix3& rotation) {
    if (type->mainBody >= 0) {
        BodyDefinition* compoundDefinition =
            phys_world->createDefinition(1.0f, SHAPE_HULL, 0.0f, 0.0f, 0.0f, nullptr);
        if (compoundDefinition == nullptr ||
            PhysicsRef::create(record->physics, object, compoundDefinition, position, &rotation,
                               "part_comp") == 0) {
            // The definition was made for this part alone, so it is destroyed when no body came to
            // use it. If record->physics is set, a body may still refer to it and it must stay.
            if (compoundDefinition != nullptr && record->physics.getResource() == nullptr) {
                phys_world->destroyDefinition(compoundDefinition);
            }
            return;
        }
        RigidBody* compound = world_body_of(record->physics);
        if (compound == nullptr) {
            return;
        }
        if ((compound->attachmentRoot()->flags & RB_ASLEEP) == 0) {
            compound->attachmentRoot()->sleep();
        }
        compound->flags |= RB_HASATTACHED;
        attach_bodies(type, record, object, compound, position, rotation);
        attach_click(type, record, object, compound, position, rotation);
        // The mass depends on the attached bodies, so it is updated once they are all in place.
        phys_world->updateCompoundMass(compound);
        // When neither a main body nor a click body could be made, the compound itself serves as
        // the reference for the looks.
        if (record->mainPhysics.getResource() == nullptr) {
            record->mainPhysics.assign(record->physics);
        }
        return;
    }
    BodyDefinition* click = type->clickArea.bodyDefinition();
    if (click == nullptr) {
        return;
    }
    Matrix3 turned;
    turned.setProduct(rotation, type->clickArea.orientation);
    if (PhysicsRef::create(record->physics, object, click, position, &turned, "click") != 0) {
        // Here one body plays all three roles, so flags set through clickPhysics act on the part's
        // only body.
        record->mainPhysics.assign(record->physics);
        record->clickPhysics.assign(record->physics);
    }
}

// The record a render record's bone is placed against: the steering body's
// for a steered record of a type that has one, else the main body's, else
// the click area.
const TypeBody& reference_of(const PartType* type, const TypeBody& element) {
    if ((element.flags & PART_BODY_STEERED) != 0 && type->steeringBody >= 0 &&
        type->steeringBody < CAR_PART_BODY_COUNT) {
        return type->bodies[type->steeringBody];
    }
    // The choice must match the body that build_bodies stored in mainPhysics, since build_looks
    // turns the look's position into an offset from that body.
    if (type->mainBody >= 0 && type->mainBody < CAR_PART_BODY_COUNT) {
        return type->bodies[type->mainBody];
    }
    return type->clickArea;
}

// Makes a render instance for each render element until the record is full, leaving out those
// marked as on the wheel. It needs mainPhysics and steering, so build_bodies runs first.
void build_looks(PartType* type, PartInstance* record, ResourceRef& object) {
    for (int i = 0; i < type->bodyCount; ++i) {
        TypeBody& element = type->bodies[i];
        if (element.kind != TYPEBODY_RENDER || (element.flags & PART_BODY_ON_WHEEL) != 0 ||
            record->renderInstanceCount >= CAR_PART_RENDER_INSTANCE_COUNT) {
            continue;
        }
        ResourceRef& render = record->renders[record->renderInstanceCount];
        // The count follows the records, so that render instance k stays the
        // k-th record's even when one cannot be made.
        int made = RenderRef::create(render, object, element.resource, "r_object");
        ++record->renderInstanceCount;
        if (made == 0) {
            continue;
        }
        if (RenderInstanceData* data = RenderRef::acquireData(render)) {
            data->ownerId = static_cast<uint32_t>(record->objectId);
        }
        uint32_t bone = RenderRef::getBoneId(render, "bone00");
        bool steered = (element.flags & PART_BODY_STEERED) != 0 && type->steeringBody >= 0;
        // A steered look is bound to the steering body and takes the element's position as it
        // stands. Other looks are bound to the main body and need the offset worked out below.
        if (steered) {
            ResourceRef steer;
            RigidBody* body = record->steering.get<RigidBody>();
            if (body != nullptr) {
                steer.assign(body->boundsNode);
            }
            RenderRef::setBoneMatrix3x3(render, bone, &steer, &element.position,
                                        &element.orientation);
        } else {
            const TypeBody& reference = reference_of(type, element);
            // Turns a position in the part's axes into one relative to the reference body's
            // origin, its centre of mass. A look at (1, 0.5, 0), a body at (1, 0, 0) and a centre
            // of (0, 0.2, 0) give (0, 0.3, 0).
            Vector3 position = element.position;
            position.addScaled(reference.position, -1.0f);
            position.addScaled(centre_of(reference, true), -1.0f);
            RenderRef::setBoneMatrix3x3(render, bone, &record->mainPhysics, &position,
                                        &element.orientation);
            // The count has already been raised, so 1 means the first look. Only that one has its
            // second bone set, to the first bone's position moved by skinOffset.
            if (type->skinned != 0 && record->renderInstanceCount == 1) {
                position.add(type->skinOffset);
                RenderRef::setBoneMatrix3x3(render, RenderRef::getBoneId(render, "bone01"),
                                            &record->mainPhysics, &position, &element.orientation);
            }
        }
        // Brake and reverse lights start invisible; only the brake light is given a colour here.
        if ((element.flags & PART_BODY_BRAKE_LIGHT) != 0) {
            render.setFlags(RIF_INVISIBLE);
            RenderRef::setColor(render, kBrakeLightColour);
        }
        if ((element.flags & PART_BODY_REVERSE_LIGHT) != 0) {
            render.setFlags(RIF_INVISIBLE);
        }
    }
}

} // namespace

// Builds the part, then chooses its placement by the kind of its parent. Returns null when the
// record cannot be allocated.
NativeInstance* PartType::createInstance(ResourceRef& object, const char* params) {
    auto* record = new (std::nothrow) PartInstance;
    if (record == nullptr) {
        return nullptr;
    }
    buildInstance(object, params, record);
    ResourceRef parent;
    object.getParent(&parent);
    int32_t kind = parent.getResource() != nullptr ? world_game.getInfo(parent, 7, 0) : 0;
    if (kind == CAR_KIND_CAR || kind == CAR_KIND_PART) {
        // Home is set before findMount is called with the record, as in the put_in command. If no
        // mount is found, own is 0 and the part is left unplaced.
        record->home.assign(parent);
        ResourceRef target;
        int32_t targetSlot = 0;
        int32_t own = findMount(record, target, &targetSlot);
        if (own != 0) {
            placeOnSlot(record, own, target, targetSlot);
        }
    } else if (kind == CAR_KIND_INVENTORY) {
        record->placement = PART_AT_HOME;
    } else {
        record->placement = PART_LOOSE;
    }
    return record;
}

// The steps depend on each other: loading gives the body list and slot count, bodies come before
// looks, and the counters are cleared before build_looks uses renderInstanceCount as its index.
void PartType::buildInstance(ResourceRef& object, const char* params, PartInstance* record) {
    if (loaded == 0) {
        load();
    }
    record->self.assign(object);
    record->objectId = static_cast<int32_t>(object.id());
    Vector3 position;
    Matrix3 rotation;
    world_read_pose(params, position, rotation);
    record->linkCount = 0;
    record->carFlags = 0;
    record->renderInstanceCount = 0;
    build_bodies(this, record, object, position, rotation);
    build_looks(this, record, object);
    record->makeSlots(slotCount);
    // Tear runs down from 1 to 0: damage subtracts each hit from it and breaks the part off at 0,
    // while wear starts at 0.
    record->tear = 1.0f;
    record->wear = 0.0f;
    // A longer wear life gives a slower rate: internalDamage 1 and wearLife 2000 give 0.0005.
    record->wearRate = world_settings.internalDamage / wearLife;
    // These three begin as the type's shared handles. Code that alters a texture or mesh first
    // makes it private to the record, as paint and damage do.
    record->texture.assign(texture);
    record->mesh.assign(mesh);
    record->renderObject.assign(renderObject);
    // The low byte of the mask, 0x95, is 1 + 4 + 16 + 128, the codes handleEvent acts on. A new
    // case there needs its bit in the mask too.
    GameRef::setEventMask(record->self, kPartEventMask);
}

int PartType::destroyInstance(NativeInstance* instance, int mode) {
    (void)mode;
    auto* record = static_cast<PartInstance*>(instance);
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        SlotInstance& slot = record->slotInstances[i];
        // Only links flagged as holding a child are destroyed from this side; other slots keep
        // their links untouched here.
        if ((slot.flags & SLOT_HOLDS_CHILD) != 0) {
            slot.link.destroy();
        }
    }
    // The body is looked up first because it is found through record->physics, which the next line
    // destroys.
    RigidBody* body = world_body_of(record->physics);
    record->physics.destroy();
    record->clickPhysics.destroy();
    if (body != nullptr) {
        phys_world->destroyBody(body);
    }
    for (ResourceRef& render : record->renders) {
        render.destroy();
    }
    // The type's handle is passed beside the record's, so that a private copy can be told from the
    // resource the type still uses.
    car_part_destroy_private(record->texture, texture);
    car_part_destroy_private(record->mesh, mesh);
    car_part_destroy_private(record->renderObject, renderObject);
    record->steering.release();
    // The record is unbound while it still exists; after the delete no pointer to it may be used.
    GameType::unbindNetNode(record);
    delete record;
    return 1;
}

// Moves an existing part to a new pose and brings it to rest. Without a pack the six pose values
// stay 0.
void PartType::reCreate(NativeInstance* instance, ArgPack* pack) {
    auto* record = static_cast<PartInstance*>(instance);
    float values[6] = {};
    if (pack != nullptr) {
        pack->read("ffffff", &values[0], &values[1], &values[2], &values[3], &values[4],
                   &values[5]);
    }
    Vector3 position;
    Matrix3 rotation;
    world_set_pose(position, rotation, values);
    PhysicsRef::setMatrix(record->mainPhysics, &position, &rotation);
    RigidBody* body = world_body_of(record->physics);
    if (body == nullptr) {
        return;
    }
    // Motion is held by the root of the attachment, so the velocities are cleared there; otherwise
    // the part would carry its old motion into the new place.
    RigidBody* root = body->attachmentRoot();
    BodyState& state = root->state();
    state.velocity = Vector3{};
    state.setAngularVelocity(Vector3{});
    if ((body->flags & RB_ASLEEP) == 0) {
        root->sleep();
    }
}
