#pragma once

#include "physics/ForceElement.h"
#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "world/DescriptorSource.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"
#include "world/TypeBody.h"
#include "world/types/SpawnBlock.h"

#include <cstdint>

class ResourcePackage;
class RigidBody;
struct CfgKeyword;

constexpr int WORLD_BULLET_ELEMENT_COUNT = 16; // elements of a bullet descriptor
// The event mask of a bullet: collision, touch and timer.
constexpr uint32_t WORLD_BULLET_EVENT_MASK = 0xA1;
// Timer arguments of a bullet: its lifetime, its arming delay and the hit
// object due after the step that found the hit.
constexpr int32_t WORLD_BULLET_LIFETIME = 0;
constexpr int32_t WORLD_BULLET_ARMED = 1;
constexpr int32_t WORLD_BULLET_HIT = 2;

// The record of one bullet. physics is the root body's physics instance,
// render the last "r_object" look, sensor the body of the last "body" element
// of a compound bullet. hit is the block of the hit object, kept from the
// touch that found the hit until the timer that makes it (hitPending 1 in
// between). Game thread only.
class BulletInstance : public NativeInstance {
public:
    ResourceRef physics;
    ResourceRef render;
    TrackedPtr sensor;
    ResourceRef shooter;
    ResourceRef target;
    float forceScale = 1.0f;
    // Pitch, yaw and the third input (0.1 while a target is seen).
    float steering[3] = {};
    EffectSpawn hit;
    int32_t hitPending = 0;
};

// The native game type "bullet": a projectile of up to 16 elements (bodies,
// trigger volumes and looks) from a ".cfg" descriptor that flies with a start
// velocity, may be pushed, steered toward a target, lifted by a wing and
// damped sideways, and hits what its touch-only bodies touch: the touched
// object gets event 4 "%.2f,0x%x,%d" (damage, the touch record's token, hit
// code) and an object of the hit type is made at the contact point; at the
// end of its lifetime it makes an object of the timeout type instead. A
// bullet is made from a BulletSpawn block. The type owns its elements' body
// definitions from load to unload. Game thread only.
class BulletType : public GameType {
public:
    BulletType();
    // Unloads, then releases every handle.
    ~BulletType() override;

    // The factory's work: binds the type's handle and reads the creation
    // text as an object type does (a file name, or "- N L").
    void create(const char* parameters, Resource* gameType);

    // The defaults, then the descriptor (BulletType_keywords.cpp); a type
    // that is loaded stays as it is, one whose descriptor cannot be read
    // stays unloaded.
    void load() override;
    // Frees every element's definition and its render type; not loaded.
    void unload() override;
    // The values every load starts from.
    void resetDefaults();

    // BulletType_create.cpp.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Destroys the physics and render instances; frees the record. 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // Guidance (BulletType_drive.cpp).
    void control(NativeInstance* record, float dt) override;
    void drive(NativeInstance* record, float dt) override;
    // Touch (32) and timers (128); BulletType_events.cpp.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    // 1 the physics instance, 7 kind 6, 9 whether it is driven (an
    // acceleration), 24 the shooter; 0 for others.
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

    // Whether the bullet is pushed: |acceleration|^2 above 0.001.
    bool accelerates() const;
    // The global id of a package-relative id; 0 without a package.
    uint32_t translate(uint32_t relative) const;
    // The element a keyword adds next, or null when the type is full.
    TypeBody* nextElement();

    DescriptorSource descriptor;
    int32_t loaded = 0;
    ResourcePackage* package = nullptr;
    TypeBody elements[WORLD_BULLET_ELEMENT_COUNT];
    int32_t elementCount = 0;
    // 1 when more than one element is a body or a trigger.
    int32_t compound = 0;
    ResourceRef hitType;
    ResourceRef timeoutType;
    Vector3 startVelocity = {};
    Vector3 acceleration = {};
    Vector3 torque = {};
    float damage = 0.0f;
    int32_t hitCode = 0;
    float lifetime = -1.0f;
    float armingDelay = -1.0f;
    // 0: the bodies ignore gravity.
    int32_t gravity = 1;
    float guidanceAngle = -1.0f;
    int32_t lineCollision = 0;
    // The negated "perpdamp" value.
    float sideDamping = 0.0f;
    // a, b and c: torque scale a + b x speed^2, torque length limit c.
    float steeringFactors[3] = {0.0f, 0.005f, 0.6f};
    ForceElement wing = {};
};

// The keyword table of bullet descriptors, ended by "eof"; the context is
// the BulletType being loaded.
extern const CfgKeyword world_bullet_keywords[];

// The "bullet" row's factory of the native type table.
GameType* world_make_bullet_type(const char* parameters, Resource* gameType);
