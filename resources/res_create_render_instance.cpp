/*
 * Makes a render instance record of a given type and attaches resources to its bones. The type
 * handle is stored first, because the level of detail values, the bone lookup and the final kind
 * are taken from the instance's data after it. Once the bones are attached, the first bone's
 * resource supplies the bounding sphere and, when it is a physics instance, gets this record as a
 * dependent.
 */
#include "platform/Bound.h"
#include "platform/sys_text.h"
#include "resources/ObjectTypeResource.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/res_copy_handle.h"
#include "resources/res_create.h"
#include "resources/res_create_common.h"
#include "resources/res_types.h"

#include <cmath>

namespace {

// The radius a sphere takes from a bound: the half extents' length of a box,
// a sphere's radius, else 0.
float bound_radius(const Bound& bound) {
    // The sphere has to reach the box's corners: half extents 3, 4 and 12 give a radius of 13.
    if (bound.mode == BOUND_AABB) {
        const Vector3& e = bound.extent;
        return std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    }
    return bound.mode == BOUND_SPHERE ? bound.extent.x : 0.0f;
}

} // namespace

Resource* res_create_render_instance(ResourceRef& parent, ResourceRef& type, const char* alias,
                                     int boneCount, const std::uint32_t* boneIds) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_IRENDER;
    descriptor.flags = RIF_INSTANCE;
    descriptor.alias = alias;
    Resource* made = res_create_record(parent, descriptor, "_renderinst", nullptr);
    if (made == nullptr) {
        return nullptr;
    }
    auto* record = static_cast<RenderInstanceResource*>(made);
    RenderInstanceData& data = record->data;
    record->flags |= RIF_UNREPRODUCABLE;
    record->setLoadedNow();
    res_copy_handle(data.renderType, type);
    Resource* typeRecord = data.renderType.getResource();
    // Only an object type has these two values to give; for another type, or when its data cannot
    // be acquired, lodBias and lodAmp keep their initial values.
    if (typeRecord != nullptr && typeRecord->type == UC_TROBJECT) {
        if (ObjectTypeData* object = res_acquire_object_type(data.renderType, ACQ_SELF, 0.0f)) {
            data.lodBias = object->lodBias;
            data.lodAmp = object->lodAmp;
        }
    }
    Matrix4 identity;
    identity.setIdentity();
    for (int i = 0; i < boneCount; ++i) {
        char name[RES_BONE_NAME_SIZE];
        sys_snprintf(name, RES_BONE_NAME_SIZE, "bone%02d", i);
        // The index is padded to two digits, so 7 looks up "bone07".
        RenderBone* bone = data.findBone(data.getBoneId(name));
        // A bone that is not found is skipped together with its id; later ids still belong to
        // their own index, so boneIds is never shifted.
        if (bone == nullptr) {
            continue;
        }
        bone->attach(boneIds[i]);
        // Attaching and setting the local matrix are each reported as a change of the bone.
        data.markChanged(bone);
        bone->setLocal(identity);
        data.markChanged(bone);
    }
    if (RenderBone* first = data.firstBone()) {
        Resource* attached = first->attached.getResource();
        // Only an instance has a bound, so the cast to InstanceResource depends on this test.
        if (attached != nullptr && attached->isInstance() != 0) {
            const Bound& from = static_cast<InstanceResource*>(attached)->bound;
            record->bound.mode = BOUND_SPHERE;
            record->bound.center = from.center;
            record->bound.extent = {bound_radius(from), 0.0f, 0.0f};
        }
        if (attached != nullptr) {
            ResourceData* attachedData = first->attached.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
            auto* physics = dynamic_cast<PhysicsInstanceResource*>(attached);
            // The data acquired must be the physics record's own before the dependent is added;
            // other data given in its place does not count.
            if (attachedData != nullptr && physics != nullptr && attachedData == &physics->data) {
                physics->data.addDependent(data.self.ref);
            }
        }
    }
    data.kind = data.kindOfType();
    return record;
}
