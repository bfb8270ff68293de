// A part's own texture and mesh: private copies, swaps and decals.
#include "physics/RigidBody.h"
#include "platform/Matrix4.h"
#include "render/RenderSystem.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_types.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartType.h"
#include "world/GameWorld.h"
#include "world/RenderRef.h"
#include "world/types/world_body_of.h"

namespace {

// The part's render object becomes a private copy of the type's before its
// first swap, and render instance 0 draws the copy.
void own_render_object(PartType* type, PartInstance* record) {
    // An id that differs from the type's means an earlier swap already made the copy, so it is
    // kept.
    if (record->renderObject.id() != type->renderObject.id()) {
        return;
    }
    ResourceRef copy;
    if (copy.duplicate(type->renderObject) == 0) {
        return;
    }
    record->renderObject.assign(copy);
    if (RenderInstanceData* look = RenderRef::acquireData(record->renders[0])) {
        look->renderType.assign(copy);
    }
}

// The swap of setMesh and setTexture: current becomes the resource of id
// and of resourceType; an id of another type (or one that names nothing)
// changes nothing. A replaced private copy is destroyed.
void swap(PartType* type, PartInstance* record, ResourceRef& current, const ResourceRef& shared,
          uint32_t id, uint32_t resourceType) {
    if (id == current.id()) {
        return;
    }
    ResourceRef replacement;
    // Id 0 skips the lookup and leaves replacement empty, so the swap takes the mesh or texture
    // away.
    if (id != 0) {
        Resource* found = replacement.setOfType(id, resourceType);
        if (found == nullptr || found->type != resourceType) {
            return;
        }
    }
    // Has to come before the data is acquired, so that the replace below is aimed at the part's
    // own copy and not at the object other parts of the type draw.
    own_render_object(type, record);
    if (ObjectTypeData* data = res_acquire_object_type(record->renderObject, 0, 0.0f)) {
        // The old resource is destroyed only if it was made at run time, is not the type's shared
        // one and still resolves. Clearing with id 0 skips this.
        if (id != 0 && res_is_runtime_id(current.id()) && current.id() != shared.id() &&
            current.getResource() != nullptr) {
            world_game.queueDestroy(current);
        }
        // The old reference is the key for the replace, so current may take the new value only
        // afterwards.
        data->replace(current, replacement);
    }
    current.assign(replacement);
}

// Returns 1 at once for a runtime id, which counts as private already, and 0 when the duplicate
// fails. The copy goes in through setMesh or setTexture, so the render object is made private and
// updated along with the record.
int make_private(PartType* type, PartInstance* record, ResourceRef& current, bool mesh) {
    if (res_is_runtime_id(current.id())) {
        return 1;
    }
    ResourceRef copy;
    if (copy.duplicate(current) == 0) {
        return 0;
    }
    if (mesh) {
        type->setMesh(record, copy.id());
    } else {
        type->setTexture(record, copy.id());
    }
    return 1;
}

} // namespace

void PartType::setMesh(PartInstance* record, uint32_t meshId) {
    swap(this, record, record->mesh, mesh, meshId, UC_MESH);
}

void PartType::setTexture(PartInstance* record, uint32_t textureId) {
    swap(this, record, record->texture, texture, textureId, UC_TEXTURE);
}

int PartType::makeMeshPrivate(PartInstance* record) {
    return make_private(this, record, record->mesh, true);
}

int PartType::makeTexturePrivate(PartInstance* record) {
    return make_private(this, record, record->texture, false);
}

void PartType::queueDecal(PartInstance* record, ResourceRef& decal, const Matrix3& frame,
                          const Vector3& offset, float scale, int32_t oneFrame, int32_t flag,
                          uint32_t colour) {
    Matrix4 projection;
    projection.setPlacement(frame, offset);
    // The translation row is scaled with the three axes; the fourth column stays as it is.
    for (auto& row : projection.m) {
        for (int column = 0; column < 3; ++column) {
            row[column] *= scale;
        }
    }
    rnd_system.queueDecal(record->renders[0], record->texture, decal, projection, oneFrame, flag,
                          colour);
}

// World points are taken into the body's axes first and then into the
// bone's, as a dent takes its contact point.
void PartType::placeDecal(PartInstance* record, uint32_t colour, ResourceRef& decal,
                          const Vector3& P, const Vector3& Q, float size, float angle,
                          int32_t oneFrame, int32_t flag) {
    // A decal with oneFrame 0 needs a private texture first, or it would be queued on the texture
    // that other parts of the type share.
    if (record->texture.getResource() == nullptr ||
        (oneFrame == 0 && makeTexturePrivate(record) == 0)) {
        return;
    }
    Vector3 n = P;
    n.addScaled(Q, -1.0f);
    n.normalize();
    // The decal's plane is built around n, the unit vector from Q to P. With n = (0, 0, 1) and
    // angle 0, up is (0, 1, 0) and y comes out as (0, -1, 0), so y points against up.
    Matrix3 turn;
    turn.setIdentity();
    turn.setFromAxisAngle(n.x, n.y, n.z, angle);
    Vector3 up;
    up.setRotated(turn, Vector3{0.0f, 1.0f, 0.0f});
    Vector3 x;
    x.setCross(up, n);
    x.normalize();
    Vector3 y;
    y.setCross(x, n);
    // Mirrors the decal sideways. It follows the second cross product, so y keeps its direction.
    if (flag == 0) {
        x.scale(-1.0f);
    }
    Matrix3 frame;
    frame.setRow(0, x);
    frame.setRow(1, y);
    frame.setRow(2, n);
    Vector3 centre = P;
    ResourceRef attached;
    Matrix4 bone = {};
    ResourceRef& look = record->renders[0];
    RenderRef::getBoneMatrix(look, RenderRef::getBoneId(look, "bone00"), &attached, &bone);
    if (RigidBody* body = world_body_of(attached)) {
        Vector3 offset = centre;
        offset.addScaled(body->state().position, -1.0f);
        centre.setInverseRotated(body->rotation(), offset);
        Matrix3 turned;
        // The axes are rows, so multiplying by the rotation on the right turns them by its
        // inverse, matching what setInverseRotated does to the centre.
        turned.setProduct(frame, body->rotation());
        frame = turned;
    }
    Matrix3 boneRotation;
    boneRotation.setFromRenderMatrix(bone);
    // Bone matrices count ten units to one physics unit: a bone translation of 5 is 0.5 here.
    Vector3 offset = {centre.x - 0.1f * bone.m[3][0], centre.y - 0.1f * bone.m[3][1],
                      centre.z - 0.1f * bone.m[3][2]};
    centre.setInverseRotated(boneRotation, offset);
    Matrix3 turned;
    turned.setProduct(frame, boneRotation);
    frame = turned;
    Vector3 back;
    back.setScaled(centre, -1.0f);
    Vector3 t;
    t.setRotated(frame, back);
    // Shifts the decal so that its centre lies at size / 2 and its area runs from 0 to size. With
    // size 0.5 the centre maps to (0.25, 0.25, 0) before scaling.
    t.x += size / 2.0f;
    t.y += size / 2.0f;
    queueDecal(record, decal, frame, t, 1.0f / (size * 10.0f), oneFrame, flag, colour);
}
