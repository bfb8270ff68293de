/*
 * Takes the record of a render instance through its life: load fills the data from description
 * text and marks the record loaded, and unload drops that data and takes the record off the live
 * count. In between, update settles bones without an attachment, and updateWorldTreeNode animates
 * the data and moves the bound to a reference bone. Neither touches a record that is not loaded.
 */
#include "resources/RenderInstanceResource.h"

#include "platform/sys_text.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RefNode.h"
#include "resources/ResourceDescription.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/ResourceStatistics.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"

#include <cmath>

RenderInstanceResource::RenderInstanceResource(const ResourceDescriptor& descriptor,
                                               const Bound* bound)
    : InstanceResource(&descriptor, bound) {
    data.createdId = id;
    // Makes the first posing step count from creation: made at 100.0 and first posed at 100.02,
    // the clips advance by 0.02 and not by the whole physics clock.
    data.lastAnimationTime = res_physics_time();
    data.lastSetFrame = world_frame_counter;
}

RenderInstanceResource::~RenderInstanceResource() {
    if (isLoaded()) {
        RenderInstanceResource::unload(1);
    }
}

void RenderInstanceResource::requestDetail(float value) {
    Resource::requestDetail(res_lod_detail(value, data.lodAmp, data.lodBias));
}

void RenderInstanceResource::setLoadedNow() {
    // Counted on the change to loaded only, since unload takes off one however often this was
    // called.
    if (!isLoaded()) {
        ++res_statistics.liveRenderInstances;
    }
    data.self.ref.bind(this);
    setLoaded(1);
    detail = 1.0f;
}

void RenderInstanceResource::readDescription(const void* bytes) {
    ResourcePackage* package = res_engine.packageOf(id);
    int boneLine = 0;
    ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
        int relative = 0;
        if (ResourceDescription::isKey(key, "rendertype")) {
            if (sys_sscanf(line, "%s %d", key, &relative) == 2) {
                data.renderType.setId(package->globalId(static_cast<std::uint32_t>(relative)));
            }
        } else if (ResourceDescription::isKey(key, "animation")) {
            if (sys_sscanf(line, "%s %d", key, &relative) == 2) {
                ResourceRef animation;
                animation.setId(package->globalId(static_cast<std::uint32_t>(relative)));
                data.addAnimation(animation);
            }
        } else if (ResourceDescription::isKey(key, "bone")) {
            // The id is a plain 32-bit word: the scanner stores "%d" in 32 bits.
            std::int32_t attached = 0;
            // Starting from identity gives values missing at the end of a short line their
            // identity value. v[12] to v[14] are the translation, m[3][0] to m[3][2].
            Matrix4 m;
            m.setIdentity();
            float* v = &m.m[0][0];
            sys_sscanf(line, "%s %d %f %f %f %f  %f %f %f %f  %f %f %f %f  %f %f %f %f", key,
                       &attached, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                       &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]);
            char name[RES_BONE_NAME_SIZE];
            // The number follows the line's place among the bone lines, so the third gives
            // "bone02"; it moves on even when the bone cannot be made.
            sys_snprintf(name, RES_BONE_NAME_SIZE, "bone%02d", boneLine++);
            RenderBone* bone = data.findBone(data.getBoneId(name));
            if (bone != nullptr) {
                bone->attach(static_cast<std::uint32_t>(attached));
                bone->setLocal(m);
                data.markChanged(bone);
            }
        }
    });
}

float RenderInstanceResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return detail;
    }
    float result = 0.0f;
    if (bytes != nullptr && res_engine.packageOf(id) != nullptr) {
        readDescription(bytes);
        result = 1.0f;
    }
    // The kind depends on the render type just read. setLoadedNow sets detail to 1.0, so result is
    // stored after it: without bytes or a package the record still counts as loaded, but at detail
    // 0.
    data.kind = data.kindOfType();
    setLoadedNow();
    detail = result;
    return result;
}

int RenderInstanceResource::unload(int mode) {
    if (!isLoaded()) {
        return 0;
    }
    if (keepsUnreproducable(mode)) {
        return 1;
    }
    data.self.ref.release();
    data.drop();
    detail = 0.0f;
    setLoaded(0);
    --res_statistics.liveRenderInstances;
    return 0;
}

int RenderInstanceResource::update(float value, T_List* deferred) {
    (void)value;
    if (!isLoaded()) {
        return 1;
    }
    DualListNode* node = data.changedBones.first(1);
    while (node != nullptr) {
        DualListNode* following = node->next(1);
        RenderBone* bone = static_cast<RenderBone*>(node);
        // Attached bones stay in the list for followAttachments, which needs their physics pose.
        if (bone->attached.id() == 0 && bone->changed != 0) {
            bone->world = bone->local;
            bone->unlinkSlot(1);
        }
        node = following;
    }
    // An emitter is advanced in animate, so the record queues itself for the world-tree update.
    // RIF_UPDATEWTN, in the record's own flags and not data.flags, keeps it from being queued
    // twice while set.
    if (data.emitter != nullptr && deferred != nullptr && (flags & RIF_UPDATEWTN) == 0) {
        flags |= RIF_UPDATEWTN;
        deferred->append(new RefNode(this));
    }
    return 1;
}

void RenderInstanceResource::updateWorldTreeNode() {
    if (!isLoaded()) {
        return;
    }
    data.lastSetFrame = world_frame_counter;
    data.animate();
    // With animations the skeleton's bones may sort before "bone00", so the reference is then
    // found by name. Without a reference the bound stays as it is.
    RenderBone* reference =
        data.animations.isEmpty() ? data.firstBone() : data.findBoneByName("bone00");
    if (reference == nullptr) {
        return;
    }
    // A box becomes the sphere with its extent's length as radius: (3, 4, 12) gives 13. Later
    // calls find a sphere and keep that radius, so it does not grow.
    float radius = 0.0f;
    if (bound.mode == BOUND_AABB) {
        const Vector3& e = bound.extent;
        radius = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    } else if (bound.mode == BOUND_SPHERE) {
        radius = bound.extent.x;
    }
    bound.mode = BOUND_SPHERE;
    // Bone matrices are in render units, ten to one unit of the bound: 25 becomes 2.5.
    bound.center = {reference->world.m[3][0] * 0.1f, reference->world.m[3][1] * 0.1f,
                    reference->world.m[3][2] * 0.1f};
    bound.extent = {radius, 0.0f, 0.0f};
}

RenderInstanceData* res_acquire_render_instance(ResourceRef& handle, std::uint32_t flags, float c) {
    ResourceData* data = handle.acquire(flags, 1.0f, 0.0f, c);
    // The target is read after the acquire and must own the returned data, so a handle to another
    // kind of record gives null.
    auto* record = dynamic_cast<RenderInstanceResource*>(handle.target());
    return data != nullptr && record != nullptr && data == &record->data ? &record->data : nullptr;
}

Resource* res_make_render_instance(const ResourceDescriptor& descriptor, const Bound* bound,
                                   std::uint32_t extra) {
    (void)extra;
    return new RenderInstanceResource(descriptor, bound);
}
