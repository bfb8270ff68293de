// The bones of a render instance as game code places them.
#include "platform/Matrix3.h"
#include "platform/Matrix4.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"
#include "world/RenderRef.h"

namespace {

// A handle with an id but no record yet is not empty, so it goes on to acquireData and gets its
// chance to load.
bool is_empty(const ResourceRef& handle) {
    return handle.id() == 0 && handle.target() == nullptr;
}

// The attachment step of every setter. Only a physics instance keeps a list
// of dependents; any other record attached at a bone is followed by the
// bone without knowing of it.
void attach_at(RenderInstanceData& data, RenderBone& bone, ResourceRef* attach) {
    if (attach == nullptr) {
        return;
    }
    Resource* wanted = attach->getResource();
    Resource* current = bone.attached.getResource();
    // Comparing records first means a repeated call with the same record adds no second dependent.
    // When neither handle resolves, both records are null and look equal, so the ids decide: 5 at
    // the bone against 7 given is replaced, 5 against 5 is left. An empty handle given to a bone
    // with a resolved record clears it.
    if (wanted != current || (wanted == nullptr && bone.attached.id() != attach->id())) {
        bone.attached.assign(*attach);
        data.markChanged(&bone);
        // The type is checked before the cast, since only this record type has the dependents
        // list.
        if (wanted != nullptr && wanted->type == UC_IPHYSICS) {
            static_cast<PhysicsInstanceResource*>(wanted)->data.addDependent(data.self.ref);
        }
    }
    // This stands outside the change test, so the caller's record is acquired on each call, even
    // when the attachment stays as it was.
    attach->acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
}

// The common frame of the setters: matrix is null when the form gives none.
int set_bone(ResourceRef& handle, std::uint32_t id, ResourceRef* attach, const Matrix4* matrix) {
    if (is_empty(handle)) {
        return 0;
    }
    RenderInstanceData* data = RenderRef::acquireData(handle);
    if (data == nullptr) {
        return 1;
    }
    RenderBone* bone = data->findBone(id);
    if (bone == nullptr) {
        return 1;
    }
    // Without a matrix the bone keeps its local one, so a call can change the attachment alone.
    if (matrix != nullptr) {
        bone->setLocal(*matrix);
        data->markChanged(bone);
    }
    attach_at(*data, *bone, attach);
    // Reached once the bone is found, even if neither matrix nor attachment changed.
    data->lastSetFrame = world_frame_counter;
    return 1;
}

} // namespace

std::uint32_t RenderRef::getBoneId(ResourceRef& handle, const char* name) {
    RenderInstanceData* data = RenderRef::acquireData(handle);
    return data != nullptr && name != nullptr ? data->getBoneId(name) : 0;
}

int RenderRef::setBoneMatrixYpr(ResourceRef& handle, std::uint32_t bone, ResourceRef* attach,
                                const Vector3* position, const Ypr* angles) {
    // Without a position the angles are ignored too, and only the attachment step is left.
    if (position == nullptr) {
        return set_bone(handle, bone, attach, nullptr);
    }
    Matrix3 r;
    if (angles != nullptr) {
        r.setFromYpr(*angles);
    } else {
        r.setIdentity();
    }
    Matrix4 m;
    m.setPlacement(r, *position);
    return set_bone(handle, bone, attach, &m);
}

int RenderRef::setBoneMatrix3x3(ResourceRef& handle, std::uint32_t bone, ResourceRef* attach,
                                const Vector3* position, const Matrix3* rotation) {
    // Both parts are required here: a position without a rotation is dropped, where the Ypr form
    // would use the identity.
    if (position == nullptr || rotation == nullptr) {
        return set_bone(handle, bone, attach, nullptr);
    }
    Matrix4 m;
    m.setPlacement(*rotation, *position);
    return set_bone(handle, bone, attach, &m);
}

int RenderRef::setBoneMatrix4x4(ResourceRef& handle, std::uint32_t bone, ResourceRef* attach,
                                const Matrix4* matrix) {
    return set_bone(handle, bone, attach, matrix);
}

int RenderRef::getBoneMatrix(ResourceRef& handle, std::uint32_t id, ResourceRef* attached,
                             Matrix4* matrix) {
    RenderInstanceData* data = RenderRef::acquireData(handle);
    RenderBone* bone = data != nullptr ? data->findBone(id) : nullptr;
    // Missing data and a missing bone end here alike, with both outputs untouched.
    if (bone == nullptr) {
        return 0;
    }
    if (attached != nullptr) {
        attached->assign(bone->attached);
    }
    if (matrix != nullptr) {
        *matrix = bone->local;
    }
    return 1;
}
