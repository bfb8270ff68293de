/*
 * Builds and runs a creature made of a root body with a ball attached, a wheel joint for its
 * suspension, a camera and a look. Creation assembles the parts and stores their handles in the
 * instance record, which the other methods work from. Controller input is read into the record's
 * control values, and the drive step turns those into forces on the root whether or not a
 * controller is active. Touch events feed contacts to the wheel, while text commands attach a
 * controller or show the camera. The wheel may be missing, and drive and event handling do nothing
 * without a body.
 */
#include "world/types/AnimalType.h"

#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "physics/ContactJoint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/WheelJoint.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "render/RenderSystem.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/res_create.h"
#include "resources/res_data_line.h"
#include "world/GameRef.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/TypeBody.h"
#include "world/types/world_type_info.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace {

constexpr float kBallMass = 30.0f;
constexpr float kBallRadius = 0.4f;
constexpr float kProbeLength = 0.8f;
constexpr float kTyreFriction = 0.5f;
// Control values within this of 0 do nothing.
constexpr float kDeadBand = 0.01f;
// An animal's event mask: hit, text command and touch.
constexpr uint32_t kEventMask = 0x34;

// Suspension (rate, damping, rest length) of the three stances.
struct Stance {
    float rate;
    float damping;
    float rest;
};
// Indexed directly by the control's stance, 0 to 2. A new animal starts at 1, so its suspension
// rests at 0.9. The last stance is the stiffest and has a tenth of the others' damping.
constexpr Stance kStances[3] = {
    {800.0f, 200.0f, 0.5f}, {800.0f, 200.0f, 0.9f}, {1500.0f, 20.0f, 1.2f}};

// Unchecked cast: the record must be one that this type's createInstance made.
AnimalInstance* animal_of(NativeInstance* record) {
    return static_cast<AnimalInstance*>(record);
}

// Null when the physics instance has no data or its body link is empty, so callers check the
// result before use.
RigidBody* body_of(ResourceRef& physics) {
    PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

// The joint is deleted here only when its setup fails. After that the record just tracks it, and
// an animal left without a wheel still works, because each user of the link checks for null.
void make_wheel(AnimalInstance* animal, RigidBody* root) {
    auto* wheel = new (std::nothrow) WheelJoint;
    if (wheel == nullptr) {
        return;
    }
    const Vector3 mount = {0.0f, -0.35f, 0.0f};
    const Vector3 down = {0.0f, -1.0f, 0.0f};
    if (wheel->setup(animal->self, root, mount, down, kProbeLength, kTyreFriction) == 0) {
        delete wheel;
        return;
    }
    animal->wheel.moveTo(wheel);
}

// The root with its ball, the wheel and the camera.
void make_body(AnimalType* type, AnimalInstance* animal, const float pose[6]) {
    (void)type;
    Vector3 position;
    Matrix3 rotation;
    world_set_pose(position, rotation, pose);
    // The root has no shape of its own; the ball attached below gives the animal its collision
    // sphere.
    BodyDefinition* rootDefinition =
        phys_world->createDefinition(1.0f, SHAPE_NONE, 0.0f, 0.0f, 0.0f, nullptr);
    if (rootDefinition == nullptr) {
        return;
    }
    if (PhysicsRef::create(animal->physics, animal->self, rootDefinition, position, &rotation,
                           nullptr) == 0) {
        // When no instance was made, the definition is still ours and has to be freed here. The
        // ball's definition is handled the same way below.
        phys_world->destroyDefinition(rootDefinition);
        return;
    }
    RigidBody* root = body_of(animal->physics);
    if (root == nullptr) {
        return;
    }
    root->flags |= RB_HASATTACHED;
    BodyDefinition* ballDefinition =
        phys_world->createDefinition(kBallMass, SHAPE_SPHERE, kBallRadius, 0.0f, 0.0f, nullptr);
    if (ballDefinition != nullptr) {
        RigidBody* ball = phys_world->createAttachedBody(root, ballDefinition, position, &rotation);
        if (ball != nullptr) {
            // Gives the ball the animal's object as owner, so that the ball's body leads back to
            // the animal.
            ball->owner.bind(animal->self.getResource());
        } else {
            phys_world->destroyDefinition(ballDefinition);
        }
    }
    make_wheel(animal, root);
    // Has to follow the attaching of the ball, so that the compound's mass takes the ball into
    // account.
    phys_world->updateCompoundMass(root);
    const Vector3 eye = {0.0f, 0.5f, 0.0f};
    const Ypr look = {0.0f, -0.1f, 0.0f};
    RenderRef::createInternalCamera(animal->camera, animal->physics, &eye, &look, 90.0f, 1);
    BodyDefinition* definition = root->bodyDefinition();
    // The test guards the division. Dividing by the inverse mass scales the damping with mass: an
    // inverse mass of 0.5 gives -0.6, one of 1 gives -0.3.
    if (definition != nullptr && definition->inverseMass != 0.0f) {
        definition->angularDamping = -0.3f / definition->inverseMass;
    }
}

// Reads the viewport id after the command word: "render 0x1f" gives 31, and the id stays 0 when no
// number follows. Showing adds the camera before activating it, and hiding undoes the two steps in
// reverse order.
void view_command(AnimalInstance* animal, const char* text, bool show) {
    unsigned id = 0;
    sys_sscanf(text, "%*s %x", &id);
    ResourceRef viewport;
    viewport.setId(id);
    if (show) {
        rnd_system.addCamera(viewport, animal->camera);
        rnd_system.activateCamera(viewport, animal->camera, reinterpret_cast<void*>(intptr_t{-1}),
                                  -1);
    } else {
        rnd_system.deactivateCamera(viewport, animal->camera);
        rnd_system.removeCamera(viewport, animal->camera);
    }
}

// The first word picks the action. A text without a key word, or with an unknown one, changes
// nothing.
void command(AnimalInstance* animal, const char* text) {
    char word[RES_TEXT_WORD_SIZE];
    if (!res_line_key(text, word)) {
        return;
    }
    if (sys_strcmp_case(word, "render", true) == 0) {
        view_command(animal, text, true);
    } else if (sys_strcmp_case(word, "hide", true) == 0) {
        view_command(animal, text, false);
    } else if (sys_strcmp_case(word, "activate", true) == 0) {
        unsigned id = 0;
        sys_sscanf(text, "%*s %x", &id);
        animal->controller.setId(id);
        animal->flags |= WORLD_CREATURE_ACTIVE;
    } else if (sys_strcmp_case(word, "deactivate", true) == 0) {
        animal->controller.release();
        animal->flags &= ~WORLD_CREATURE_ACTIVE;
    }
}

} // namespace

// Null comes back only when the record can't be allocated. If the body can't be built the animal
// still exists, but drive and handleEvent then leave it alone.
NativeInstance* AnimalType::createInstance(ResourceRef& object, const char* params) {
    auto* animal = new (std::nothrow) AnimalInstance;
    if (animal == nullptr) {
        return nullptr;
    }
    // Set before make_body, which hands this handle to the physics instance, the ball's owner link
    // and the wheel.
    animal->self.assign(object);
    // Missing numbers stay 0. The seventh is read but make_body uses only the first six.
    float pose[7] = {};
    sys_sscanf(params != nullptr ? params : "", "%f,%f,%f,%f,%f,%f,%f", &pose[0], &pose[1],
               &pose[2], &pose[3], &pose[4], &pose[5], &pose[6]);
    make_body(this, animal, pose);
    animal->control = CreatureControl{};
    animal->control.stance = 1;
    // The look gets the physics instance's id as its single bone, so the body has to be made
    // first.
    uint32_t bone = animal->physics.id();
    animal->render.bind(res_create_render_instance(animal->self, renderType, "r_animal", 1, &bone));
    // The mask 0x34 is 32 + 16 + 4. handleEvent acts on 32 and 16, and lets 4 pass without effect.
    GameRef::setEventMask(animal->self, kEventMask);
    return animal;
}

int AnimalType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    AnimalInstance* animal = animal_of(record);
    // The wheel is fetched before the record's link is cleared, then released while the root it is
    // mounted on still exists; the physics instance goes afterwards.
    if (auto* wheel = animal->wheel.get<WheelJoint>()) {
        animal->wheel.release();
        wheel->release();
    }
    animal->physics.destroy();
    animal->camera.destroy();
    GameType::unbindNetNode(animal);
    delete animal;
    return 1;
}

void AnimalType::control(NativeInstance* record, float dt) {
    (void)dt;
    AnimalInstance* animal = animal_of(record);
    // Deactivating does not zero the control values, so drive keeps steering toward the last ones
    // read.
    if ((animal->flags & WORLD_CREATURE_ACTIVE) != 0) {
        animal->control.read(animal->controller);
    }
}

void AnimalType::drive(NativeInstance* record, float dt) {
    (void)dt;
    AnimalInstance* animal = animal_of(record);
    RigidBody* body = body_of(animal->physics);
    if (body == nullptr) {
        return;
    }
    // Forces go to the root of the compound, whichever of its bodies the instance returned.
    RigidBody* root = body->attachmentRoot();
    const CreatureControl& control = animal->control;
    if (std::fabs(control.turn) > kDeadBand) {
        root->addLocalTorque(Vector3{0.0f, control.turn * -10.0f, 0.0f});
    }
    if (std::fabs(control.tilt) > kDeadBand) {
        root->addLocalTorque(Vector3{control.tilt * 20.0f, 0.0f, 0.0f});
    }
    const Matrix3& rotation = root->rotation();
    Vector3 velocity;
    // Turns the world velocity into the body's own axes, because the target speeds are given along
    // its x and z.
    velocity.setInverseRotated(rotation, root->state().velocity);
    Vector3 ground = {};
    auto* wheel = animal->wheel.get<WheelJoint>();
    if (wheel != nullptr) {
        wheel->groundVelocity(&ground);
    }
    // Speed error relative to the ground under the wheel, which counts as still without a wheel.
    // Full forward (1) from rest gives ez = 4 and a force of 400; at speed 3 the error is 1 and
    // the force 100, so the push fades as the target nears.
    float ex = control.side * 3.0f - (velocity.x - ground.x);
    float ez = control.forward * 4.0f - (velocity.z - ground.z);
    if (std::fabs(ex) > kDeadBand) {
        root->addLocalForceAtLocalPoint(Vector3{ex * 100.0f, 0.0f, 0.0f}, nullptr);
    }
    if (std::fabs(ez) > kDeadBand) {
        root->addLocalForceAtLocalPoint(Vector3{0.0f, 0.0f, ez * 100.0f}, nullptr);
    }
    // A stance outside 0 to 2 would index past the table, so the suspension then keeps its last
    // setting.
    if (wheel != nullptr && control.stance >= 0 && control.stance <= 2) {
        const Stance& stance = kStances[control.stance];
        wheel->setSuspension(stance.rate, stance.damping, stance.rest, -1.0f, -1.0f, -1.0f);
    }
    // Up is taken against gravity rather than as a fixed axis, so the animal stands upright under
    // whatever direction gravity has.
    Vector3 up;
    up.setScaled(phys_world->gravity, -1.0f);
    up.normalize();
    Vector3 own;
    rotation.getColumn(1, own);
    Vector3 error = up;
    error.addScaled(own, -1.0f);
    error.scale(kAnimalUprightGain);
    Vector3 torque;
    // The body's axis crossed with itself is zero, so only the part toward world up remains. A
    // tilt of 30 degrees gives 1000 x 0.5 = 500 N m; upright gives none.
    torque.setCross(own, error);
    root->addTorque(torque);
    root->otherState().stateFlags &= ~BS_VALID;
    // Wakes the root on each drive step, so a resting animal responds to new control values.
    root->wakeRoot();
}

// The argument is a token, not a pointer. It is looked up by kind and the result tested, so a
// touch or text that can't be found is ignored.
void AnimalType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    AnimalInstance* animal = animal_of(record);
    if (body_of(animal->physics) == nullptr) {
        return;
    }
    if (code == 32) {
        auto* touch = static_cast<ContactJoint*>(sys_token_get(argument, TOKEN_TOUCH));
        auto* wheel = animal->wheel.get<WheelJoint>();
        if (touch != nullptr && wheel != nullptr) {
            wheel->offerContact(touch);
        }
    } else if (code == 16) {
        if (const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT))) {
            command(animal, text);
        }
    }
}

int32_t AnimalType::getInfo(NativeInstance* record, int code, int32_t argument) {
    AnimalInstance* animal = animal_of(record);
    // Only position and velocity need the body, so the other codes answer without one.
    RigidBody* body = code == 2 || code == 3 ? body_of(animal->physics) : nullptr;
    switch (code) {
    case 1:
        return world_info_bind_out(animal->physics, argument);
    case 2:
    case 3:
        if (body == nullptr) {
            return 0;
        }
        world_info_write_vector(code == 2 ? body->state().position : body->state().velocity,
                                argument);
        return 1;
    case 5:
        return static_cast<int32_t>(animal->self.id());
    case 6:
        return static_cast<int32_t>(typeRef.id());
    case 7:
        return 3;
    case 10:
    case 20:
        return 1;
    default:
        return 0;
    }
}

// Null when allocation fails; otherwise the type has already taken its parameters and resource.
GameType* world_make_animal_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) AnimalType;
    if (type != nullptr) {
        type->create(parameters, gameType);
    }
    return type;
}
