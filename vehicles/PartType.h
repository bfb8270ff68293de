#pragma once

#include "platform/T_List.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "world/DescriptorSource.h"
#include "world/GameType.h"
#include "world/ResourceQuad.h"
#include "world/TypeBody.h"

#include <cstdint>

class ContactJoint;
class PartInstance;
class PartSlot;
class ResourcePackage;
class SlotInstance;
struct CfgKeyword;
struct Matrix3;

constexpr int CAR_PART_BODY_COUNT = 32;   // body records of a part type
constexpr int CAR_PART_RENDER_COUNT = 16; // render records among them
constexpr int CAR_PART_ROLLBAR_COUNT = 2;
constexpr int CAR_WING_VALUE_COUNT = 12;

// Flags of a part type's body records.
enum PartBodyFlag : int32_t {
    PART_BODY_BRAKE_LIGHT = 0x1,   // render records
    PART_BODY_REVERSE_LIGHT = 0x2, // render records
    PART_BODY_STEERED = 0x8,       // render records: follows the steering body
    PART_BODY_ON_WHEEL = 0x10,     // render records: drawn by the car on a wheel
    PART_BODY_NOCOLLISION = 0x100,
    PART_BODY_NOCLICK = 0x200,
    PART_BODY_BONE = 0x400,
};

// The definition flag "buoy" sets. Physics does not read it (it is not
// BD_BUOYANT).
constexpr unsigned PART_DEFINITION_BUOY = 0x800;

// A part's wing: kind 0 for none; the values in the order of the "wing" line
// (the seventh stored negated).
struct WingDef {
    int32_t kind = 0;
    float values[CAR_WING_VALUE_COUNT] = {};
};

struct RollbarDef {
    int32_t wheelA = -1;
    int32_t wheelB = -1;
    float stiffness = 0.0f;
    float damping = 0.0f;
};

// The native game type "part": one per kind of car part, shared by every
// part object of that kind. It holds what the part's ".cfg" descriptor says:
// the bodies and click area it is made of, its render records, texture, mesh
// and logo, damage settings, wing and rollbars, and its slots, where other
// parts mount. The car type derives from it and reuses its keywords and its
// slot model. It belongs to its game type resource's data, which deletes it.
//
// Other records reach a part type only through partTypeOf, never by a plain
// cast: type ids come from scripts and package data. Game thread only.
class PartType : public GameType {
public:
    // Every record empty: no bodies, slots or wing, mainBody, steeringBody
    // and currentElement -1.
    PartType();
    // Unloads, then releases every handle.
    ~PartType() override;

    // The factory's work after construction: binds the type's own handle to
    // gameType, reads the creation text into descriptor, registers the part
    // natives with the world's machine (once a machine), binds defaultBolt
    // (resource 30 of "part.rpk") and sets loaded to 0.
    void create(const char* parameters, Resource* gameType);

    // Reads the descriptor, places the slots and raises loaded. A type that
    // is loaded already stays as it is; a descriptor that cannot be read
    // leaves it not loaded.
    void load() override;
    // Frees the definitions, releases the records' resources, deletes the
    // slots; loaded 0.
    void unload() override;
    void control(NativeInstance* record, float dt) override;
    void animate(NativeInstance* record, float dt) override;

    // Instances (PartType_instance.cpp). createInstance builds the record
    // and places it: under a car or part on a free fitting slot of it (or
    // nowhere), under an inventory item at home, elsewhere loose.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // The bodies, click body, render instances, slot records and start
    // values of a record made for object from the pose text
    // "%f,%f,%f,%f,%f,%f"; shared with the car.
    void buildInstance(ResourceRef& object, const char* params, PartInstance* record);
    // Queues the children, physics and render instances and private copies
    // for destruction, destroys the body, frees the record. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // The pack "ffffff": the part placed there at rest, asleep.
    void reCreate(NativeInstance* record, ArgPack* pack) override;

    // Mounting (PartType_mount.cpp). Another part is reached only through
    // its game object's type, checked to be a part or car type.
    int isLocked(PartInstance* record);
    int32_t findFreeFittingSlot(PartInstance* record, ResourceRef& typeHandle, int32_t slotId);
    int32_t removability(PartInstance* record);
    // Whether target is the part itself or hangs below it (through the
    // slots that hold children): a mount there would close a cycle.
    int isOwnTree(PartInstance* record, ResourceRef& target);
    int32_t offerSlots(PartInstance* record, ResourceRef& target, int32_t* targetSlot);
    int32_t findMount(PartInstance* record, ResourceRef& target, int32_t* targetSlot);
    int32_t computePose(PartInstance* record, int32_t ownSlot, ResourceRef& target,
                        int32_t targetSlot, Vector3& position, Matrix3& rotation);
    int32_t placeOnSlot(PartInstance* record, int32_t ownSlot, ResourceRef& target,
                        int32_t targetSlot);
    void completeMount(PartInstance* record);
    void reseat(PartInstance* record);
    void moveChildren(PartInstance* record);
    // The slot record of the first slot with slotId, or null.
    SlotInstance* findSlotInstance(PartInstance* record, int32_t slotId) const;
    // The slot at index in declaration order, or null.
    PartSlot* slotAt(int32_t index) const;
    // The index of the first slot with slotId, or -1.
    int32_t slotIndex(int32_t slotId) const;

    // Telling the car (PartType_car.cpp).
    void announceToCar(PartInstance* record);
    void withdrawFromCar(PartInstance* record);

    // Removal and damage (PartType_removal.cpp, PartType_damage.cpp).
    int32_t beginRemoval(PartInstance* record);
    void detach(PartInstance* record);
    void damage(PartInstance* record, ContactJoint* contact, float energy, int32_t flag);

    // Events, commands and queries (PartType_events.cpp, PartType_info.cpp).
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;
    // Looks (PartType_looks.cpp). Ids of another resource type change
    // nothing.
    void setTexture(PartInstance* record, uint32_t textureId);
    void setMesh(PartInstance* record, uint32_t meshId);
    int makeTexturePrivate(PartInstance* record);
    int makeMeshPrivate(PartInstance* record);
    // A decal of decalTexture in colour on the part's texture, centred on
    // the world point P and projected from the eye point Q, size wide and
    // turned by angle: baked into a private copy, or for oneFrame 1 shown
    // for one frame on the texture as it is.
    void placeDecal(PartInstance* record, uint32_t colour, ResourceRef& decal, const Vector3& P,
                    const Vector3& Q, float size, float angle, int32_t oneFrame, int32_t flag);
    // Queues decal on the part's texture through render instance 0: the
    // projection is the placement of frame and offset scaled by scale.
    void queueDecal(PartInstance* record, ResourceRef& decal, const Matrix3& frame,
                    const Vector3& offset, float scale, int32_t oneFrame, int32_t flag,
                    uint32_t colour);

    // The defaults every load starts from (the car's load calls it before its
    // own): counts 0, no click area, mainBody and currentElement -1, damage
    // factor 1, wearLife 1e7 / "internal_damage", externalDamage, the decal
    // texture (resource 11 of "decals.rpk") and the type's package.
    void resetDefaults();
    // Turns every slot's pose into the reference body's axes: relative to
    // the reference record (the main body, else the click area) at its centre
    // of mass. Without a main body the click area becomes massless. Nothing
    // moves while the reference has no definition. Bolts keep their poses.
    void placeSlots();

    // The first slot with slotId in declaration order, or null.
    PartSlot* findSlot(int32_t slotId) const;
    // The last slot declared, or null.
    PartSlot* lastSlot() const;
    // The last body record (bodyCount - 1), or null without one.
    TypeBody* lastBody();
    // The global id of a package-relative id of the descriptor; 0 when it
    // names nothing or the type has no package.
    uint32_t translate(int32_t relative) const;

    // 1 when slot a of part type A and slot b of part type B fit together:
    // not the same slot of the same type, both slots exist, and an attach
    // entry of one names the other, or an attach entry of one equals a
    // compatible entry of the other. A handle that names no part or car type
    // answers 0.
    static int slotsFit(ResourceRef& typeA, int32_t a, ResourceRef& typeB, int32_t b);
    // The id of the first own slot that fits slot otherSlot of the other
    // type, or 0.
    int32_t fittingSlotId(ResourceRef& other, int32_t otherSlot);

    // The part (or car) type of a native type, or null.
    static PartType* partTypeOf(GameType* type);
    // The part type of the game type resource a handle names (not loaded
    // here), or null.
    static PartType* partTypeOf(ResourceRef& typeHandle);

    DescriptorSource descriptor;
    int32_t loaded = 0;
    ResourcePackage* package = nullptr;
    TypeBody bodies[CAR_PART_BODY_COUNT];
    int32_t bodyCount = 0;
    // The body record whose pose is the part's reference; -1 none.
    int32_t mainBody = -1;
    // Car types only; -1 none.
    int32_t steeringBody = -1;
    int32_t renderCount = 0;
    // The last body record added; -1 none.
    int32_t currentElement = -1;
    TypeBody clickArea;
    TypeBody shadow;
    ResourceRef texture;
    ResourceRef mesh;
    // The render type of the first render record.
    ResourceRef renderObject;
    ResourceRef logo;
    // The render type of a bolt whose line names none.
    ResourceRef defaultBolt;
    // The decal drawn for damage.
    ResourceRef decalTexture;
    int32_t category = 0;
    int32_t slotCount = 0;
    T_List slots; // PartSlot, in declaration order
    // Hit sound, impact effect and collision sound are used.
    ResourceQuad material;
    int32_t skinned = 0;
    Vector3 skinOffset = {0.0f, 0.4f, 0.0f};
    float steeringOrientation[3] = {};
    float externalDamage = 1.0f;
    float damageFactor = 1.0f;
    float wearLife = 1e7f;
    WingDef wing;
    int32_t rollbarCount = 0;
    RollbarDef rollbars[CAR_PART_ROLLBAR_COUNT];
};

// The "part" row's factory of the native type table: a new PartType created
// from parameters for gameType; null when it cannot be allocated.
GameType* car_make_part_type(const char* parameters, Resource* gameType);
