/*
 * Keeps the working state of one render instance: bones, skeleton poses, animations, IK targets,
 * emitter and views. Work on skeletons, emitters and views goes through res_services, whose
 * entries are tested for null before each call. The render type handle leads to the mesh and the
 * shared skeleton, so what depends on them must go first when it is released. Bones hang in two
 * lists at once: slot 0 holds them all, sorted by name and by id alike, and slot 1 those marked as
 * changed.
 */
#include "resources/RenderInstanceData.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/AnimationResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/ResourceServices.h"
#include "resources/res_copy_handle.h"
#include "resources/res_types.h"

#include <initializer_list>

namespace {

constexpr std::uint32_t kFirstNeighbour = 1;
constexpr std::uint32_t kLastNeighbour = 0xFFFF;

void set_identity(Matrix4& m) {
    m.setIdentity();
}

// The first 31 characters of name, terminated.
void bone_name(char* target, const char* name) {
    sys_strncpy(target, name != nullptr ? name : "", RES_BONE_NAME_SIZE);
}

} // namespace

float res_physics_time() {
    return res_services.physicsTime != nullptr ? res_services.physicsTime() : 0.0f;
}

RenderBone::RenderBone() {
    set_identity(local);
    set_identity(world);
}

bool RenderBone::isPlain(const Matrix4& m) {
    // Exact comparison of the diagonal and the translation row. The other elements are not looked
    // at; in a pure rotation, ones on the diagonal already force them to zero.
    return m.m[0][0] == 1.0f && m.m[1][1] == 1.0f && m.m[2][2] == 1.0f && m.m[3][3] == 1.0f &&
           m.m[3][0] == 0.0f && m.m[3][1] == 0.0f && m.m[3][2] == 0.0f;
}

void RenderBone::setLocal(const Matrix4& matrix) {
    local = matrix;
    if (isPlain(matrix)) {
        flags |= RES_BONE_PLAIN;
    } else {
        flags &= ~RES_BONE_PLAIN;
    }
    // Marks the bone only; putting it on the changed list is markChanged's work.
    changed = 1;
}

RenderAnimation::~RenderAnimation() {
    sys_token_drop(this);
}

float RenderAnimation::duration() {
    // A handle to nothing, to another kind of record or to an animation not yet loaded gives 0, so
    // callers must expect a zero duration.
    auto* record = dynamic_cast<AnimationResource*>(animation.getResource());
    if (record == nullptr || !record->isLoaded()) {
        return 0.0f;
    }
    return record->data.duration();
}

RenderInstanceData::RenderInstanceData() = default;

RenderInstanceData::~RenderInstanceData() {
    drop();
}

// Finds the bone of this name or creates it, with an id halfway between its neighbours so that id
// order equals name order. The first bone gets (1 + 65535) / 2 = 32768; a name sorting before it
// gets 16384, one after it 49151. Names are cut to the bone name size first, so two that differ
// only beyond it are the same bone.
std::uint32_t RenderInstanceData::getBoneId(const char* name) {
    char wanted[RES_BONE_NAME_SIZE];
    bone_name(wanted, name);
    RenderBone* before = nullptr;
    RenderBone* after = nullptr;
    for (RenderBone* bone = firstBone(); bone != nullptr; bone = nextBone(bone)) {
        int order = sys_strcmp_case(bone->name, wanted, true);
        if (order == 0) {
            return bone->id;
        }
        // The list is sorted, so the first greater name ends the search and marks the place for
        // the new bone.
        if (order > 0) {
            after = bone;
            break;
        }
        before = bone;
    }
    std::uint32_t p = before != nullptr ? before->id : kFirstNeighbour;
    std::uint32_t n = after != nullptr ? after->id : kLastNeighbour;
    std::uint32_t id = (p + n) / 2;
    // The gap between the neighbours is used up: no id keeps the order.
    if (id == p || id == n) {
        return 0;
    }
    RenderBone* bone = new RenderBone();
    sys_strncpy(bone->name, wanted, RES_BONE_NAME_SIZE);
    bone->id = id;
    // The list only appends: the bones from after on are taken out and
    // appended again behind the new one.
    DualList moved;
    for (DualListNode* node = after; node != nullptr;) {
        // Read before the unlinking, which cuts the node from its successor. Only slot 0 is
        // touched, so a bone on the changed list stays there.
        DualListNode* following = node->next(0);
        node->unlinkSlot(0);
        moved.append(0, node);
        node = following;
    }
    bones.append(0, bone);
    while (DualListNode* node = moved.first(0)) {
        node->unlinkSlot(0);
        bones.append(0, node);
    }
    flags |= RES_RINST_BONES_ADDED;
    return id;
}

RenderBone* RenderInstanceData::findBoneByName(const char* name) const {
    char wanted[RES_BONE_NAME_SIZE];
    bone_name(wanted, name);
    for (RenderBone* bone = firstBone(); bone != nullptr; bone = nextBone(bone)) {
        if (sys_strcmp_case(bone->name, wanted, true) == 0) {
            return bone;
        }
    }
    return nullptr;
}

RenderBone* RenderInstanceData::findBone(std::uint32_t id) const {
    for (RenderBone* bone = firstBone(); bone != nullptr; bone = nextBone(bone)) {
        if (bone->id == id) {
            return bone;
        }
        // Ids ascend along the list, so a greater one proves that the wanted id is absent.
        if (bone->id > id) {
            break;
        }
    }
    return nullptr;
}

void RenderInstanceData::markChanged(RenderBone* bone) {
    // A bone already listed moves to the end, so it is listed once, at the place of its latest
    // change.
    if (bone->isLinked(1)) {
        bone->unlinkSlot(1);
    }
    changedBones.append(1, bone);
}

ObjectTypeData* RenderInstanceData::objectType(float c) {
    Resource* record = renderType.getResource();
    if (record == nullptr || record->type != UC_TROBJECT) {
        return nullptr;
    }
    return res_acquire_object_type(renderType, ACQ_SELF, c);
}

std::uint32_t RenderInstanceData::kindOfType() {
    Resource* record = renderType.getResource();
    if (record == nullptr) {
        return RES_KIND_UNKNOWN;
    }
    switch (record->type) {
    case UC_SOUND:
        return RES_KIND_SOUND;
    case UC_TRCAMERA:
        return RES_KIND_CAMERA;
    case UC_TRLIGHT:
        return RES_KIND_LIGHT;
    case UC_TROBJECT:
        return RES_KIND_OBJECT;
    case UC_TRMICROPHONE:
        return RES_KIND_MICROPHONE;
    default:
        return RES_KIND_UNKNOWN;
    }
}

// With acquire, type and mesh are both requested and must be available; without it the handles are
// only followed, which lets deleteEmitter find the mesh without asking for any data.
Mesh* RenderInstanceData::typeMesh(bool acquire) {
    Resource* type = renderType.getResource();
    if (type == nullptr || type->type != UC_TROBJECT) {
        return nullptr;
    }
    auto* object = dynamic_cast<ObjectTypeResource*>(type);
    if (object == nullptr ||
        (acquire && res_acquire_object_type(renderType, ACQ_SELF, 10.0f) == nullptr)) {
        return nullptr;
    }
    Resource* record = object->data.mesh.getResource();
    auto* mesh = dynamic_cast<MeshResource*>(record);
    // The acquired data must be this mesh's own data object; any other result, null included,
    // counts as no mesh.
    if (mesh == nullptr ||
        (acquire && object->data.mesh.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f) != &mesh->data)) {
        return nullptr;
    }
    return mesh->data.mesh;
}

// The type must have a skeleton, as prepareSkeleton checks beforehand. What was bound before is
// freed first, so a return of 0 leaves the instance without any skeleton.
int RenderInstanceData::bindSkeleton(ObjectTypeData* type) {
    freeSkeleton();
    Skeleton* skeleton = type->skeletonObject();
    if (res_services.createSkeletonInstance == nullptr || res_services.createRestPose == nullptr) {
        return 0;
    }
    skeletonInstance = res_services.createSkeletonInstance(skeleton);
    blendedPose = res_services.createRestPose(skeleton);
    clipPose = res_services.createRestPose(skeleton);
    // Held before the results are tested, so that freeSkeleton can undo a partial success in one
    // way: it skips what is null and gives this hold back.
    heldSkeleton = type->skeleton->hold();
    if (skeletonInstance == nullptr || blendedPose == nullptr || clipPose == nullptr) {
        freeSkeleton();
        return 0;
    }
    return 1;
}

void RenderInstanceData::freeSkeleton() {
    if (skeletonInstance != nullptr && res_services.deleteSkeletonInstance != nullptr) {
        res_services.deleteSkeletonInstance(skeletonInstance);
    }
    for (Pose* pose : {blendedPose, clipPose}) {
        if (pose != nullptr && res_services.deletePose != nullptr) {
            res_services.deletePose(pose);
        }
    }
    skeletonInstance = nullptr;
    blendedPose = nullptr;
    clipPose = nullptr;
    // Last, because releasing the final hold deletes the skeleton that the instance and the poses
    // were made from.
    if (heldSkeleton != nullptr) {
        heldSkeleton->release();
        heldSkeleton = nullptr;
    }
}

int RenderInstanceData::prepareSkeleton() {
    if (kind != RES_KIND_OBJECT) {
        return 0;
    }
    ObjectTypeData* type = objectType(0.0f);
    if (type == nullptr || type->skeletonObject() == nullptr) {
        return 0;
    }
    Skeleton* skeleton = type->skeletonObject();
    // Types that are clones share one SharedSkeleton, so changing between them keeps the binding.
    // The hold keeps the compared record alive, so its address cannot meanwhile belong to another
    // skeleton.
    if (skeletonInstance == nullptr || heldSkeleton != type->skeleton) {
        bindSkeleton(type);
        IkChains* chains =
            res_services.buildIkChains != nullptr ? res_services.buildIkChains(skeleton) : nullptr;
        // IK targets are cleared only after a new binding; with the binding kept, the chains are
        // built but their targets are left alone.
        if (chains != nullptr && res_services.clearIkTargets != nullptr) {
            res_services.clearIkTargets(chains);
        }
    } else if (res_services.buildIkChains != nullptr) {
        res_services.buildIkChains(skeleton);
    }
    return 1;
}

void RenderInstanceData::setParticleEmitter(int maxCount, float quadWidth, float quadHeight,
                                            int setting, int section) {
    // One emitter at a time: the old one goes even when no new one can be created.
    deleteEmitter();
    if (res_services.createEmitter != nullptr) {
        emitter = res_services.createEmitter(maxCount, quadWidth, quadHeight, setting, section,
                                             res_physics_time());
    }
}

void RenderInstanceData::deleteEmitter() {
    if (emitter == nullptr) {
        return;
    }
    if (res_services.deleteEmitter != nullptr) {
        // The mesh is null when the type no longer resolves to an object type with a mesh.
        res_services.deleteEmitter(emitter, typeMesh(false));
    }
    emitter = nullptr;
}

// The new entry belongs to the animations list, which deletes it in drop; the returned pointer is
// good until then.
RenderAnimation* RenderInstanceData::addAnimation(const ResourceRef& animation) {
    RenderAnimation* entry = new RenderAnimation();
    res_copy_handle(entry->animation, animation);
    entry->created = res_physics_time();
    animations.append(entry);
    return entry;
}

int RenderInstanceData::setAnimationTime(RenderAnimation* entry, int unused, float value) {
    (void)unused;
    if (entry != nullptr) {
        entry->time = value;
    }
    return 1;
}

int RenderInstanceData::setAnimationSpeed(RenderAnimation* entry, float value, float fade) {
    if (entry == nullptr) {
        return 1;
    }
    // A fade keeps the present speed and stores the change per unit of time: from 1.0 to 0.0 with
    // fade 2.0 the rate is -0.5. A fade of 0 would divide by zero, so it sets the speed at once.
    if (fade != 0.0f) {
        entry->speedTarget = value;
        entry->speedRate = (value - entry->speed) / fade;
    } else {
        entry->speed = value;
        entry->speedTarget = value;
        entry->speedRate = 0.0f;
    }
    return 1;
}

int RenderInstanceData::setAnimationWeight(RenderAnimation* entry, float value, float fade) {
    if (entry == nullptr) {
        return 1;
    }
    if (fade != 0.0f) {
        entry->weightRate = (value - entry->weight) / fade;
    } else {
        entry->weight = value;
        entry->weightRate = 0.0f;
    }
    // Set in both cases: it is where a fade ends, and without a fade it equals the weight.
    entry->weightTarget = value;
    return 1;
}

int RenderInstanceData::setAnimationEvent(RenderAnimation* entry, const ResourceRef& target,
                                          int code, const char* eventText, float at) {
    if (entry == nullptr) {
        return 0;
    }
    res_copy_handle(entry->eventTarget, target);
    entry->eventCode = code;
    entry->eventText = eventText;
    entry->eventTime = at;
    return 1;
}

int RenderInstanceData::addIkChain(const char* name, const char* boneName, int length,
                                   const Vector3& offset) {
    if (kind != RES_KIND_OBJECT) {
        return 0;
    }
    // The chain is added to the type's skeleton, not to this instance, so instances sharing that
    // skeleton share the chain too.
    ObjectTypeData* type = objectType(0.0f);
    if (type == nullptr || type->skeletonObject() == nullptr ||
        res_services.addIkChain == nullptr) {
        return 0;
    }
    return res_services.addIkChain(type->skeletonObject(), name, boneName, length, offset);
}

IkTarget* RenderInstanceData::addIkTarget(int chain, const ResourceRef& target,
                                          std::uint32_t bone) {
    // Bone 0 is what getBoneId returns when it has no id left, so its result can be passed on
    // unchecked and is refused here.
    if (target.id() == 0 || bone == 0) {
        return nullptr;
    }
    IkTarget* entry = new IkTarget();
    entry->chain = chain;
    res_copy_handle(entry->target, target);
    entry->bone = bone;
    ikTargets.append(entry);
    return entry;
}

void RenderInstanceData::clearIkTargets() {
    // Deleting a node unlinks it, so first() moves on by itself until the list is empty.
    while (T_ListNode* node = ikTargets.first()) {
        delete node;
    }
}

void RenderInstanceData::deleteBones() {
    while (DualListNode* bone = bones.first(0)) {
        delete bone;
    }
}

void RenderInstanceData::freeMaps() {
    delete[] skeletonMap;
    skeletonMap = nullptr;
    // Counts and mesh id are reset with the arrays, so none of them describes a map that is gone.
    skeletonMapCount = 0;
    delete[] meshBoneMap;
    meshBoneMap = nullptr;
    meshBoneCount = 0;
    meshId = 0;
}

// Returns the instance to an empty state. Each pointer, count and list is cleared as it is freed,
// so the destructor can run this again after an earlier drop.
void RenderInstanceData::drop() {
    // The emitter's section lives in the render type's mesh: it goes before
    // the type handle does.
    deleteEmitter();
    renderType.release();
    clearIkTargets();
    deleteBones();
    // Text without this flag belongs to someone else and is only forgotten.
    if ((flags & RES_RINST_OWNS_TEXT) != 0) {
        sys_free(text);
    }
    text = nullptr;
    textSize = 0;
    flags &= ~RES_RINST_OWNS_TEXT;
    freeSkeleton();
    while (DualListNode* view = views.first(0)) {
        if (res_services.deleteView != nullptr) {
            res_services.deleteView(view);
        }
        // The service may already have taken the view off the list. Only a view still at the head
        // is unlinked here, which keeps the loop moving and avoids touching one that may be
        // deleted.
        if (views.first(0) == view) {
            view->unlinkSlot(0);
        }
    }
    while (T_ListNode* node = animations.first()) {
        delete node;
    }
    freeMaps();
}
