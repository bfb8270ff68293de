#pragma once

#include "resources/ResourceRef.h"
#include "world/DescriptorSource.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"
#include "world/ResourceQuad.h"
#include "world/TypeBody.h"

#include <cstdint>

class ResourcePackage;
struct ContactSide;
struct CfgKeyword;

constexpr int WORLD_OBJECT_ELEMENT_COUNT = 16; // elements of an object descriptor
constexpr int WORLD_OBJECT_SPLASH_COUNT = 4;   // impact splashes an object keeps
constexpr int WORLD_PICKUP_NAME_SIZE = 33;     // a pickup's name, terminator included
// The event mask of a generic object: collision, hit, text command, touch, timer.
constexpr uint32_t WORLD_OBJECT_EVENT_MASK = 0xB5;

// The record of one generic object. physics is the object's root physics
// instance; mainBody the physics instance of its first body element (the
// same instance for a simple object, the child "obone" for a compound one);
// render the last "r_object" render instance made for it. health below 0
// means the object takes no collision damage. Game thread only.
class ObjectInstance : public NativeInstance {
public:
    ResourceRef physics;
    ResourceRef mainBody;
    ResourceRef render;
    float health = 0.0f;
    int32_t splashCount = 0;
    ResourceRef splashes[WORLD_OBJECT_SPLASH_COUNT];
};

// The native game type "object": a physical prop placed from a ".cfg"
// descriptor of up to 16 elements (collision bodies, trigger volumes and
// render parts, each posed in the object's axes); with "powerup" a pickup.
// Objects can be pushed, damaged by collisions and hits, marked by impact
// splashes, and go some time after they were disturbed once nobody sees
// them. The type owns its elements' body definitions from load to unload.
// It belongs to its game type resource's data, which deletes it.
//
// Other records reach an object type only through objectTypeOf. Game thread
// only.
class ObjectType : public GameType {
public:
    ObjectType();
    // Unloads, then releases every handle.
    ~ObjectType() override;

    // The factory's work: binds the type's handle, reads the creation text
    // ("%s %d %d": a file name, or "-" with the token and length of a
    // text) into descriptor and sets the pickup sound to id 44 of
    // "frontend.rpk".
    void create(const char* parameters, Resource* gameType);

    // Reads the descriptor (ObjectType_keywords.cpp) and counts the load. A
    // type that is loaded already stays as it is; one whose descriptor cannot
    // be read stays unloaded.
    void load() override;
    // Frees every element's definition and releases its render type; the
    // load count becomes 0.
    void unload() override;
    // The defaults every load starts from: no elements, no first body, not
    // compound, init 1, health -1 and -1, not a pickup, the type's package.
    void resetDefaults();

    // Loads the type when it is not loaded, then places the object from the
    // parameters "%f,%f,%f,%f,%f,%f" (x, y, z, yaw, pitch, roll; missing
    // values 0): a simple object's one body, or a 1 kg root box with every
    // body and trigger attached (the first body's with the physics instance
    // "obone"), and an "r_object" render instance per render element.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // The work of createInstance on a record the caller made (a type built
    // on this one makes a larger one).
    void place(ObjectInstance* record, ResourceRef& object, const char* params);
    // Queues the physics and render instances for destruction; frees the
    // record. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // The pack "ffffff" (x, y, z, yaw, pitch, roll): the object is placed
    // there.
    void reCreate(NativeInstance* record, ArgPack* pack) override;
    // Collision (1), hit (4), "animtime" (16), a pickup's touch (32) and the
    // despawn check (timer 128, argument 3); see ObjectType_events.cpp.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;
    // A collision's first step: the contact argument names (its side of the
    // object's body) into contact and the material's collision sound at its
    // point. False, nothing played, for a contact not of the object.
    bool collisionSound(ObjectInstance* object, int32_t argument, ContactSide& contact);

    // The last element added, or null without one.
    TypeBody* lastElement();
    // The global id of a package-relative id of the descriptor; 0 when the
    // type has no package.
    uint32_t translate(uint32_t relative) const;

    // The object type of a native type, or null.
    static ObjectType* objectTypeOf(GameType* type);

    // The keywords load reads the descriptor with.
    const CfgKeyword* keywords = nullptr;
    DescriptorSource descriptor;
    int32_t loadCount = 0;
    ResourcePackage* package = nullptr;
    TypeBody elements[WORLD_OBJECT_ELEMENT_COUNT];
    int32_t elementCount = 0;
    // Index of the first body element, -1 for none.
    int32_t firstBody = -1;
    // 1 when more than one element is a body or a trigger.
    int32_t compound = 0;
    // 1: bodies sleep after creation.
    int32_t init = 1;
    float maximumHealth = -1.0f;
    float initialHealth = -1.0f;
    // Hit sound, impact effect (the splash render type) and collision sound.
    ResourceQuad material;
    ResourceRef pickupSound;
    int32_t pickup = 0;
    char pickupName[WORLD_PICKUP_NAME_SIZE] = {};
    int32_t pickupAmount = 0;
};

// The keyword table of object descriptors, ended by "eof"; the context is
// the ObjectType being loaded.
extern const CfgKeyword world_object_keywords[];

// The pose of a render element in the axes of the body element base: the
// rotation transpose(base) x element and the position transpose(base) x
// (element - base).
void world_object_look_pose(const TypeBody& base, const TypeBody& element, Vector3& position,
                            Matrix3& rotation);

// getInfo 15 of an object: health x 100 / maximum as an integer; 0 for a
// maximum of 0 or a quotient that is not a number, the int range's end for
// one past it.
int32_t world_object_health_percent(float health, float maximum);

// The "object" row's factory of the native type table: a new ObjectType
// created from parameters for gameType; null when it cannot be allocated.
GameType* world_make_object_type(const char* parameters, Resource* gameType);
