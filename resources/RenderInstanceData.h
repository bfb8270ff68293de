#pragma once

#include "platform/DualList.h"
#include "platform/Matrix4.h"
#include "platform/T_List.h"
#include "platform/Vector3.h"
#include "resources/RefNode.h"
#include "resources/ResourceData.h"
#include "resources/ResourceRef.h"

#include <cstdint>

class Mesh;
class ObjectTypeData;
class ObjectTypeResource;
class ParticleEmitter;
class Pose;
class SharedSkeleton;
class Skeleton;
class SkeletonInstance;

// Room of a bone name; names are kept and compared by their first 31
// characters.
constexpr int RES_BONE_NAME_SIZE = 32;

// Bits of RenderBone::flags.
enum RenderBoneFlag : std::uint32_t {
    // The local matrix has a unit diagonal and no translation: an attached
    // bone takes its attachment's pose unchanged.
    RES_BONE_PLAIN = 1u << 1,
};

// Bits of RenderInstanceData::flags.
enum RenderInstanceFlag : std::uint32_t {
    RES_RINST_OWNS_TEXT = 1u << 0,
    RES_RINST_BONES_ADDED = 0x1000, // the bone maps must be built again
};

// Kinds of render instance, from the render type's type.
enum RenderInstanceKind : std::uint32_t {
    RES_KIND_UNKNOWN = 0,
    RES_KIND_CAMERA = 1,
    RES_KIND_LIGHT = 2,
    RES_KIND_OBJECT = 3,
    RES_KIND_MICROPHONE = 5,
    RES_KIND_SOUND = 6,
};

// One named bone of a render instance: slot 0 links it into the instance's
// bones (in name order, which is id order), slot 1 into its changed bones.
// Matrices are row-vector, in render units.
class RenderBone : public DualListNode {
public:
    RenderBone();
    // Whether local has a unit diagonal and no translation (its other
    // elements are not looked at).
    static bool isPlain(const Matrix4& local);
    // Sets the local matrix and the plain flag from it, marks the bone changed.
    void setLocal(const Matrix4& matrix);
    // The attached handle designates the record of id (not translated; 0
    // detaches).
    void attach(std::uint32_t resourceId) { attached.setId(resourceId); }

    char name[RES_BONE_NAME_SIZE] = {};
    std::uint32_t id = 0;
    std::int32_t word = -1;
    std::uint32_t flags = 0;
    ResourceRef attached;
    Matrix4 local;
    Vector3 vectors[2] = {}; // from the attached physics instance, after its pose
    Matrix4 world;
    std::uint32_t changed = 1;
};

// One clip an instance plays: its handle, playback time, speed and weight
// (with fade rates and targets that are stored, not applied) and an event,
// posted (res_services.postTextEvent) each time the playback time passes
// the event's time, before it is brought back into the clip. Handed out to
// scripts as a token (TOKEN_OTHER), dropped with the entry.
class RenderAnimation : public T_ListNode {
public:
    RenderAnimation() = default;
    ~RenderAnimation() override;

    // The clip's duration; 0 while the animation is not loaded.
    float duration();

    ResourceRef animation;
    float time = 0.0f;
    float speedRate = 0.0f;
    float speedTarget = 1.0f;
    float speed = 1.0f;
    float weightRate = 0.0f;
    float weightTarget = 1.0f;
    float weight = 1.0f;
    std::uint32_t word = 0;
    float created = 0.0f; // physics time at creation
    ResourceRef eventTarget;
    std::int32_t eventCode = 0;
    const char* eventText = nullptr; // not copied
    float eventTime = 0.0f;
    ResourceRef spare[2];
};

// A chain of the render type's skeleton aimed at a bone of another render
// instance.
class IkTarget : public T_ListNode {
public:
    std::int32_t chain = 0;
    ResourceRef target;
    std::uint32_t bone = 0;
};

// One skeleton bone's render bone while the maps are built and used.
struct SkeletonMapEntry {
    RenderBone* bone = nullptr;
    std::uint32_t boneId = 0;
    std::uint32_t created = 0; // 1 when the bone was made for the map
};

// The data object of a render instance: the render type, the named bones that
// place the instance and its parts (a resource attached at a bone is followed
// every frame), and for object types with a skeleton the skeleton instance,
// the poses, the clips played and the IK targets; a particle emitter, the
// renderer's camera views, a text and its colours. The renderer reads it
// through the world tree. Game thread only.
class RenderInstanceData : public ResourceData {
public:
    RenderInstanceData();
    ~RenderInstanceData();
    RenderInstanceData(const RenderInstanceData&) = delete;
    RenderInstanceData& operator=(const RenderInstanceData&) = delete;

    // The id of the bone called name (letter case ignored, first 31
    // characters), the bone made when missing (then the maps must be built
    // again). A new bone's id is the midpoint of its name neighbours' ids (1
    // and 0xFFFF at the ends); 0 and nothing added when the midpoint equals a
    // neighbour's id or the bone cannot be made.
    std::uint32_t getBoneId(const char* name);
    RenderBone* findBoneByName(const char* name) const;
    // Stops as soon as the ids pass id.
    RenderBone* findBone(std::uint32_t id) const;
    // Moves the bone to the end of the changed bones.
    void markChanged(RenderBone* bone);
    RenderBone* firstBone() const { return static_cast<RenderBone*>(bones.first(0)); }
    static RenderBone* nextBone(const RenderBone* bone) {
        return static_cast<RenderBone*>(bone->next(0));
    }

    // Object kinds with a skeleton in their render type: the skeleton
    // instance and both poses on the first call (IK targets cleared), the IK
    // chains built again on later ones; 1. 0 for other kinds or without a
    // skeleton.
    int prepareSkeleton();
    // A new emitter in place of the old one (detached from the render type's
    // mesh and deleted).
    void setParticleEmitter(int maxCount, float quadWidth, float quadHeight, int setting,
                            int section);
    // Detaches the emitter from the render type's mesh and deletes it.
    void deleteEmitter();
    // A new entry playing animation, at the end of the list.
    RenderAnimation* addAnimation(const ResourceRef& animation);
    // The entry operations; a null entry is ignored (1; 0 for the event).
    int setAnimationTime(RenderAnimation* entry, int unused, float value);
    int setAnimationSpeed(RenderAnimation* entry, float value, float fade);
    int setAnimationWeight(RenderAnimation* entry, float value, float fade);
    int setAnimationEvent(RenderAnimation* entry, const ResourceRef& target, int code,
                          const char* text, float at);
    // The render type skeleton's chain (object kinds only); its index, else 0.
    int addIkChain(const char* name, const char* boneName, int length, const Vector3& offset);
    // Null for an empty handle or bone 0; else a new entry at the end.
    IkTarget* addIkTarget(int chain, const ResourceRef& target, std::uint32_t bone);
    void clearIkTargets();

    // The render type's data when it is an object render type, acquired with
    // c (null while it is not loaded, and for other types).
    ObjectTypeData* objectType(float c);
    // The kind of the render type's type (0 for none and unknown types).
    std::uint32_t kindOfType();

    // Once a frame: attached bones follow their attachments, and an object
    // type's skeleton is posed from overrides, clips and IK targets into the
    // bones.
    void animate();
    // Releases and frees everything the instance holds but its bones' place
    // in the lists of a live record: the teardown of unload.
    void drop();

    std::uint32_t reserved = 0;
    SkeletonInstance* skeletonInstance = nullptr;
    SharedSkeleton* heldSkeleton = nullptr; // the skeleton the instance is posed on
    Pose* blendedPose = nullptr;
    Pose* clipPose = nullptr;
    ParticleEmitter* emitter = nullptr;
    T_List ikTargets;
    T_List unusedList;
    T_List animations;
    ResourceRef renderType;
    std::uint32_t kind = RES_KIND_UNKNOWN;
    DualList views; // RenderObjectLinks of the renderer's views of the instance
    std::uint32_t flags = 0;
    char* text = nullptr;
    std::int32_t textSize = 0; // bytes of an owned text, 0 for a borrowed one
    std::uint32_t word = 0;
    std::int32_t colour = -1;
    // The size factor and the turn about the view axis (radians) a flat
    // look (a flash, a puff, an impact mark) is drawn with.
    float renderScale = 1.0f;
    float rotationAngle = 0.0f;
    std::uint32_t textColour = 0xFFFFFFFFu;
    std::int32_t textAlignment = 0;
    std::uint32_t textFlags = 0;
    std::uint32_t shadowGroup = 0;
    std::uint32_t ownerId = 0;
    RefNode self; // designates the record while loaded
    std::uint32_t createdId = 0;
    float lastAnimationTime = 0.0f;
    std::uint32_t lastSetFrame = 0;
    std::uint32_t skeletonMapCount = 0;
    SkeletonMapEntry* skeletonMap = nullptr;
    std::uint32_t meshId = 0;
    std::uint32_t meshBoneCount = 0;
    std::uint32_t* meshBoneMap = nullptr;
    float lodBias = 0.0f;
    float lodAmp = 1.0f;
    DualList bones;        // slot 0, in name and id order
    DualList changedBones; // slot 1

private:
    void followAttachments();
    // Makes the skeleton instance and poses of the type's skeleton (held
    // while they live); 0 when they cannot be made.
    int bindSkeleton(ObjectTypeData* type);
    void freeSkeleton();
    void buildMaps(ObjectTypeData* type, Skeleton* skeleton);
    void poseSkeleton(Skeleton* skeleton);
    // The render type's mesh: acquired with c, or (acquire false) as it is.
    Mesh* typeMesh(bool acquire);
    void deleteBones();
    void freeMaps();
};

// The physics world's time now (0 without physics).
float res_physics_time();
