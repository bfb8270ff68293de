/*
 * Places the bones of a render instance once a frame. animate first lets attached bones take the
 * poses of their physics instances, then, for object types, keeps the bone maps current, advances
 * the emitter and poses the skeleton. A bone's changed word links these steps: followAttachments
 * sets it along with a physics pose, and poseSkeleton hands such bones to the skeleton as
 * overrides before it blends clips, solves IK and writes matrices back. skeletonMap ties skeleton
 * bone indices to render bones, so it must fit the current skeleton before posing.
 */
#include "platform/sys_text.h"
#include "resources/AnimationResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceServices.h"
#include "resources/res_data_line.h"
#include "resources/res_types.h"

#include <cmath>

namespace {

// The c of the acquires here: what is missing is read in the background
// rather than stalling the frame.
constexpr float kBackgroundC = 10.0f;

// The playback time of an entry advanced by dt (its event posted when that
// passes the event's time) and brought into the clip:
// the remainder of time / duration, never below 0. A clip without a usable
// duration (none, 0 or below, not finite) is sampled at time 0 with t 0.
void advance_time(RenderAnimation& entry, float dt, float duration, float* sampleTime, float* t) {
    // The time before the step is kept to see whether this step crosses eventTime. With time 1.9,
    // dt 0.2, speed 1 and an event at 2.0, the step reaches 2.1 and posts; a step starting exactly
    // at 2.0 does not post.
    float before = entry.time;
    entry.time = dt * entry.speed + entry.time;
    // The entry's event goes once its playback passes the event's time.
    if (entry.eventText != nullptr && entry.eventTarget.id() != 0 && before < entry.eventTime &&
        entry.time >= entry.eventTime && res_services.postTextEvent != nullptr) {
        res_services.postTextEvent(entry.eventTarget, entry.eventCode, entry.eventText);
    }
    // The negated comparison also catches a NaN duration. The entry's time still runs on,
    // unwrapped, while the clip is sampled at 0; a negative or non-finite time goes back to 0.
    if (!(duration > 0.0f) || !std::isfinite(duration)) {
        entry.time = entry.time > 0.0f && std::isfinite(entry.time) ? entry.time : 0.0f;
        *sampleTime = 0.0f;
        *t = 0.0f;
        return;
    }
    // fmod keeps the sign of the dividend, so a clip played backwards past its start is held at 0
    // and not wrapped to its end. For duration 2, time 5 becomes 1 with t 0.5, while time -0.5
    // becomes 0. The negated test below also turns NaN into 0.
    float time = std::fmod(entry.time, duration);
    if (!(time >= 0.0f)) {
        time = 0.0f;
    }
    entry.time = time;
    *sampleTime = time;
    *t = time / duration;
}

} // namespace

void RenderInstanceData::followAttachments() {
    DualListNode* node = changedBones.first(1);
    while (node != nullptr) {
        DualListNode* following = node->next(1);
        RenderBone* bone = static_cast<RenderBone*>(node);
        Resource* attached = bone->attached.id() != 0 ? bone->attached.getResource() : nullptr;
        auto* physicsRecord = dynamic_cast<PhysicsInstanceResource*>(attached);
        // A bone on a physics instance stays in the changed list and is placed anew next frame; if
        // the acquire fails, its world matrix keeps the last pose. If the attached id has no
        // record, neither branch runs and the bone stays listed for another try.
        if (physicsRecord != nullptr) {
            PhysicsInstanceData* physics =
                bone->attached.acquire(ACQ_NOUPDATE, 1.0f, 0.0f, kBackgroundC) ==
                        &physicsRecord->data
                    ? &physicsRecord->data
                    : nullptr;
            if (physics != nullptr) {
                if ((bone->flags & RES_BONE_PLAIN) != 0) {
                    bone->world = physics->pose;
                } else {
                    bone->world.setProduct(bone->local, physics->pose);
                }
                bone->vectors[0] = physics->vectors[0];
                bone->vectors[1] = physics->vectors[1];
                bone->changed = 1;
            }
        } else if (bone->attached.id() == 0 || attached != nullptr) {
            // Only a physics instance gives a pose; a bone attached to
            // anything else is placed as an unattached one.
            if (bone->changed != 0) {
                // Bones made by buildMaps have changed 0 and get their world matrix from the
                // skeleton, so local must not overwrite it. changed is not cleared here, which
                // keeps the bone an override in poseSkeleton after it leaves the list.
                bone->world = bone->local;
            }
            bone->unlinkSlot(1);
        }
        node = following;
    }
}

// The skeleton loop comes first because getBoneId may add render bones that the mesh loop then
// finds by name; the mesh loop adds none. RES_RINST_BONES_ADDED is cleared last, as a bone added
// after that would make animate build the maps again.
void RenderInstanceData::buildMaps(ObjectTypeData* type, Skeleton* skeleton) {
    freeMaps();
    int count =
        res_services.skeletonBoneCount != nullptr ? res_services.skeletonBoneCount(skeleton) : 0;
    // At least one entry is allocated, so a skeleton without bones still gives a non-null
    // skeletonMap, which animate would otherwise take for a missing map.
    skeletonMap = new SkeletonMapEntry[count > 0 ? count : 1];
    skeletonMapCount = static_cast<std::uint32_t>(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        const char* name = type->boneName(i);
        SkeletonMapEntry& entry = skeletonMap[i];
        entry.bone = findBoneByName(name);
        if (entry.bone == nullptr) {
            // Placed by the skeleton alone: not marked changed, so the
            // animation writes it.
            entry.bone = findBone(getBoneId(name));
            if (entry.bone != nullptr) {
                entry.bone->local.setIdentity();
                entry.bone->world.setIdentity();
                entry.bone->flags |= RES_BONE_PLAIN;
                entry.bone->changed = 0;
                entry.created = 1;
            }
        }
        entry.boneId = entry.bone != nullptr ? entry.bone->id : 0;
    }
    // The mesh is looked at without acquiring it. While it is not loaded the mesh map has 0 bones;
    // once it loads, the different bone count makes animate build the maps again.
    auto* meshRecord = dynamic_cast<MeshResource*>(type->mesh.getResource());
    MeshData* mesh = meshRecord != nullptr && meshRecord->isLoaded() ? &meshRecord->data : nullptr;
    meshId = type->mesh.id();
    meshBoneCount = mesh != nullptr ? mesh->boneCount : 0;
    meshBoneMap = new std::uint32_t[meshBoneCount > 0 ? meshBoneCount : 1];
    for (std::uint32_t i = 0; i < meshBoneCount; ++i) {
        char name[RES_BONE_NAME_SIZE];
        sys_strncpy(name, mesh->bones[i].name, RES_BONE_NAME_SIZE);
        res_cut_line_end(name);
        RenderBone* bone = findBoneByName(name);
        meshBoneMap[i] = bone != nullptr ? bone->id : 0;
    }
    // Bones made for the map are in it already.
    flags &= ~RES_RINST_BONES_ADDED;
}

void RenderInstanceData::poseSkeleton(Skeleton* skeleton) {
    res_services.setPoseWeights(blendedPose, 0.0f);
    // Bones placed from outside override the skeleton; an instance with
    // overrides evaluates its own pose, since a shared one holds another
    // instance's placement.
    bool overridden = false;
    for (std::uint32_t i = 0; i < skeletonMapCount; ++i) {
        RenderBone* bone = skeletonMap[i].bone;
        if (bone != nullptr && bone->changed != 0) {
            res_services.setBoneOverride(skeletonInstance, static_cast<int>(i), bone->world);
            overridden = true;
        }
    }
    const Matrix4* cached = nullptr;
    bool evaluated = false;
    std::uint32_t lastId = 0;
    float lastT = 0.0f;
    float now = res_physics_time();
    // Time counts from the last posing, not the last frame: an instance left unposed for 0.5 s
    // moves its clips on by 0.5 s times their speed in one step.
    float dt = now - lastAnimationTime;
    lastAnimationTime = now;
    for (T_ListNode* node = animations.first(); node != nullptr; node = node->next()) {
        RenderAnimation* entry = static_cast<RenderAnimation*>(node);
        Resource* record = entry->animation.getResource();
        if (record == nullptr || record->type != UC_ANIMATION) {
            continue;
        }
        // While a clip is not loaded its entry is passed over and its time stands still, so
        // playback goes on from there once the clip arrives.
        AnimationData* animation = res_acquire_animation(entry->animation, ACQ_SELF, kBackgroundC);
        if (animation == nullptr || animation->clip == nullptr) {
            continue;
        }
        float sampleTime = 0.0f;
        float t = 0.0f;
        // Done before the cache is asked, so playback moves on and events are posted even when a
        // cached pose is used.
        advance_time(*entry, dt, animation->duration(), &sampleTime, &t);
        cached = overridden || res_services.findCachedPose == nullptr
                     ? nullptr
                     : res_services.findCachedPose(record->id, skeleton, t);
        evaluated = cached == nullptr;
        if (evaluated) {
            if (res_services.sampleClip != nullptr) {
                res_services.sampleClip(skeleton, animation->clip, clipPose, 1.0f, sampleTime);
            }
            res_services.blendPose(blendedPose, clipPose);
            lastId = record->id;
            lastT = t;
        }
    }
    IkChains* chains =
        res_services.buildIkChains != nullptr ? res_services.buildIkChains(skeleton) : nullptr;
    if (chains != nullptr) {
        bool visited = false;
        for (T_ListNode* node = ikTargets.first(); node != nullptr; node = node->next()) {
            IkTarget* target = static_cast<IkTarget*>(node);
            Resource* record = target->target.getResource();
            if (record == nullptr || record->type != UC_IRENDER) {
                continue;
            }
            RenderInstanceData* other =
                res_acquire_render_instance(target->target, ACQ_NOUPDATE, kBackgroundC);
            RenderBone* bone = other != nullptr ? other->findBone(target->bone) : nullptr;
            if (bone == nullptr) {
                continue;
            }
            Vector3 position = {bone->world.m[3][0], bone->world.m[3][1], bone->world.m[3][2]};
            res_services.setIkTarget(chains, target->chain, position);
            visited = true;
        }
        if (visited) {
            res_services.solveIk(chains, blendedPose, skeletonInstance);
        }
    }
    // cached is also null when no clip was played, so the bones are still computed and overrides
    // still take effect.
    if (cached == nullptr) {
        res_services.computeBones(skeletonInstance, blendedPose);
    }
    if (evaluated && !overridden && res_services.storeCachedPose != nullptr) {
        res_services.storeCachedPose(lastId, skeleton, lastT, skeletonInstance);
    }
    for (std::uint32_t i = 0; i < skeletonMapCount; ++i) {
        RenderBone* bone = skeletonMap[i].bone;
        if (bone == nullptr) {
            continue;
        }
        const Matrix4* matrix =
            cached != nullptr
                ? &cached[i]
                : res_services.instanceBoneMatrix(skeletonInstance, static_cast<int>(i));
        if (matrix != nullptr) {
            bone->world = *matrix;
        }
    }
    // Cleared after the matrices are read back; the next posing sets overrides afresh from the
    // bones changed by then.
    res_services.clearBoneOverrides(skeletonInstance);
}

// Attachments are followed before the kind is tested, so cameras, lights and sounds are placed
// too, and poseSkeleton sees this frame's world matrices as overrides.
void RenderInstanceData::animate() {
    followAttachments();
    kind = kindOfType();
    if (kind != RES_KIND_OBJECT) {
        return;
    }
    ObjectTypeData* type = objectType(kBackgroundC);
    if (type == nullptr) {
        return;
    }
    Skeleton* skeleton = type->skeletonObject();
    Mesh* mesh = type->mesh.id() != 0 || emitter != nullptr ? typeMesh(true) : nullptr;
    if (skeleton != nullptr) {
        auto* meshRecord = dynamic_cast<MeshResource*>(type->mesh.getResource());
        // Counted by the same rule as in buildMaps, 0 while the mesh is not loaded; with another
        // rule the comparison below could rebuild the maps every frame.
        std::uint32_t bonesNow =
            meshRecord != nullptr && meshRecord->isLoaded() ? meshRecord->data.boneCount : 0;
        int count = res_services.skeletonBoneCount != nullptr
                        ? res_services.skeletonBoneCount(skeleton)
                        : 0;
        if (skeletonMap == nullptr || skeletonMapCount != static_cast<std::uint32_t>(count) ||
            (flags & RES_RINST_BONES_ADDED) != 0 || meshId != type->mesh.id() ||
            meshBoneCount != bonesNow) {
            buildMaps(type, skeleton);
        }
    }
    // Stands before the return for types without a skeleton, since those can carry an emitter too.
    // A non-zero result ends the emitter.
    if (emitter != nullptr && res_services.advanceEmitter != nullptr &&
        res_services.advanceEmitter(emitter, mesh, res_physics_time()) != 0) {
        deleteEmitter();
    }
    if (skeleton == nullptr) {
        return;
    }
    // A type whose skeleton changed since the instance was prepared: the
    // instance is posed on the new one.
    if (skeletonInstance != nullptr && heldSkeleton != type->skeleton) {
        bindSkeleton(type);
    }
    // poseSkeleton calls the services tested here without checking them again; optional ones such
    // as findCachedPose and sampleClip it tests itself. An instance without a skeleton instance or
    // poses is not posed.
    if (skeletonInstance != nullptr && blendedPose != nullptr && clipPose != nullptr &&
        skeletonMap != nullptr && res_services.setPoseWeights != nullptr &&
        res_services.setBoneOverride != nullptr && res_services.blendPose != nullptr &&
        res_services.setIkTarget != nullptr && res_services.solveIk != nullptr &&
        res_services.computeBones != nullptr && res_services.instanceBoneMatrix != nullptr &&
        res_services.clearBoneOverrides != nullptr) {
        poseSkeleton(skeleton);
    }
}
