/*
 * Keeps two lists of requests, one for decals cast onto render instances and one for drawing into
 * textures, and holds the code that carries the requests out. A one-frame decal is projected over
 * the instance's mesh by drawOneFrameDecals, which then deletes its request; bakeDecal draws a
 * decal into the target texture itself. Both find the instance, its object type and its mesh
 * through the same helpers, and both touch only the sections whose base texture is the request's
 * target. The bool results of bakeDecal and renderIntoTexture tell whether the request is finished
 * or has to wait for something still loading.
 */
#include "platform/Bound.h"
#include "render/DecalRequest.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/TextureRenderRequest.h"
#include "render/d3d8/RenderDriver.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/TextureResource.h"
#include "resources/res_types.h"

#include <cmath>

void RenderSystem::queueDecal(const ResourceRef& instance, const ResourceRef& targetTexture,
                              const ResourceRef& decalTexture, const Matrix4& projection,
                              int oneFrame, int blend, std::uint32_t colour) {
    DecalRequest* request = new DecalRequest();
    if (request == nullptr) {
        return;
    }
    request->instance.assign(instance);
    request->targetTexture.assign(targetTexture);
    request->decalTexture.assign(decalTexture);
    request->projection = projection;
    // Both matrices stay the identity until setDecalMatrices finds this request in the list, so
    // that call has an effect only after the request is queued.
    request->matrixA = identityMatrix;
    request->matrixB = identityMatrix;
    request->flags =
        (oneFrame != 0 ? RND_DECAL_ONE_FRAME : 0u) | (blend != 0 ? RND_DECAL_BLEND : 0u);
    request->colour = colour;
    decals.append(request);
}

void RenderSystem::setDecalMatrices(const Resource* instance, const Matrix4& a, const Matrix4& b) {
    for (T_ListNode* node = decals.first(); node != nullptr; node = node->next()) {
        DecalRequest* request = static_cast<DecalRequest*>(node);
        // Requests are matched by the resource their handle leads to, and the walk goes on after a
        // match, because one instance can have several decals queued.
        if (request->instance.getResource() == instance) {
            request->matrixA = a;
            request->matrixB = b;
        }
    }
}

namespace {

// What a decal is drawn onto: the instance, its object render type and that
// type's mesh.
struct DecalTarget {
    RenderInstanceData* instance = nullptr;
    ObjectTypeData* object = nullptr;
    MeshData* mesh = nullptr;
};

// Each acquired as it stands (no exact acquisition); false when any is
// missing, which drops the request.
bool find_decal_target(DecalRequest* request, DecalTarget* out) {
    out->instance = res_acquire_render_instance(request->instance, 0, 0.0f);
    if (out->instance == nullptr) {
        return false;
    }
    out->object = res_acquire_object_type(out->instance->renderType, 0, 0.0f);
    if (out->object == nullptr) {
        return false;
    }
    // The cast makes sure that the reference leads to a mesh resource. The acquire must then hand
    // back that resource's own data; null or a different address counts as missing.
    auto* mesh = dynamic_cast<MeshResource*>(out->object->mesh.getResource());
    if (mesh == nullptr || out->object->mesh.acquire(0, 1.0f, 0.0f, 0.0f) != &mesh->data) {
        return false;
    }
    out->mesh = &mesh->data;
    // Mesh data can be there without a mesh object. The result is false then, although all three
    // fields of out are filled, so callers must go by the result and not by the pointers.
    return out->mesh->mesh != nullptr;
}

// The decal's device texture: waiting (false) while it is not loaded or has
// none; an empty handle gives true and null.
bool decal_texture(DecalRequest* request, DeviceTexture** out) {
    *out = nullptr;
    // Callers have to test the pointer as well as the result: true with null means there is
    // nothing to wait for and nothing to draw.
    if (request->decalTexture.id() == 0) {
        return true;
    }
    TextureData* data = res_acquire_texture(request->decalTexture);
    if (data == nullptr || data->texture == nullptr || data->texture->device == nullptr) {
        return false;
    }
    *out = data->texture->device;
    return true;
}

// The world matrix of the instance's first bone; the identity for an
// instance without bones.
Matrix4 decal_world(const RenderInstanceData& instance) {
    Matrix4 world;
    world.setIdentity();
    if (const RenderBone* first = instance.firstBone()) {
        world = first->world;
    }
    return world;
}

// The texture of the render object at index, when the index lies in its list.
ResourceRef* object_texture(ObjectTypeData* object, int index) {
    // A material index outside the list, negative ones included, means no texture. The pointer
    // leads into the object's own array and is not for the caller to free.
    return index >= 0 && index < object->textureCount ? &object->textures[index] : nullptr;
}

// Null as soon as one link is missing: no handle, no data, no texture or no device texture.
DeviceTexture* device_of(ResourceRef* handle) {
    TextureData* data = handle != nullptr ? res_acquire_texture(*handle) : nullptr;
    return data != nullptr && data->texture != nullptr ? data->texture->device : nullptr;
}

// The mesh's bounding sphere in render units: ten times the centre, and ten
// times a box's half-extent length or a sphere's radius (0 otherwise).
void bound_sphere(const Bound& bound, Vector3* centre, float* radius) {
    *centre = {bound.center.x * 10.0f, bound.center.y * 10.0f, bound.center.z * 10.0f};
    // A box with half-extents 3, 4 and 12 has a length of 13, the square root of 169, so its
    // radius comes out as 130. For a sphere only extent.x counts.
    float r = 0.0f;
    if (bound.mode == BOUND_AABB) {
        const Vector3& e = bound.extent;
        r = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    } else if (bound.mode == BOUND_SPHERE) {
        r = bound.extent.x;
    }
    *radius = r * 10.0f;
}

} // namespace

void RenderSystem::drawOneFrameDecals() {
    T_ListNode* node = decals.first();
    while (node != nullptr) {
        // The successor is read first because the request may be deleted below, and its links with
        // it.
        T_ListNode* following = node->next();
        DecalRequest* request = static_cast<DecalRequest*>(node);
        if ((request->flags & RND_DECAL_ONE_FRAME) != 0) {
            projectDecal(request);
            // Drawn or not, a one-frame request lasts one frame.
            delete request;
        }
        node = following;
    }
}

// Draws the decal over the matching sections for the current frame and leaves the target texture
// as it is. If something needed is missing it returns without a word to the caller, which deletes
// the request all the same.
void RenderSystem::projectDecal(DecalRequest* request) {
    DeviceTexture* decal = nullptr;
    DecalTarget target;
    RenderDriver* device = driver();
    if (device == nullptr || !decal_texture(request, &decal) ||
        !find_decal_target(request, &target) || decal == nullptr) {
        return;
    }
    for (int i = 0; i < target.object->textureCount; ++i) {
        // The results are dropped here. The sections below acquire the textures they need again
        // through device_of.
        res_acquire_texture(target.object->textures[i]);
    }
    const Matrix4 world = decal_world(*target.instance);
    Vector3 centre;
    float radius = 0.0f;
    bound_sphere(target.mesh->bound, &centre, &radius);
    const std::uint32_t blend = (request->flags & RND_DECAL_BLEND) != 0 ? 1u : 0u;
    Mesh* mesh = target.mesh->mesh;
    // The section list ends at sectionCount or at the first null entry, whichever comes first.
    for (std::uint32_t n = 0; n < mesh->sectionCount && mesh->sections[n] != nullptr; ++n) {
        MeshSection* section = mesh->sections[n];
        ResourceRef* first = object_texture(target.object, section->material.baseTexture);
        // Comparing ids limits the decal to the parts of the mesh that wear the target texture; a
        // mesh with several materials gets it on those sections only.
        if (first == nullptr || first->id() != request->targetTexture.id()) {
            continue;
        }
        DeviceTexture* base = device_of(first);
        ResourceRef* second = object_texture(target.object, section->material.secondTexture);
        section->state.textures[RND_SLOT_BASE] = base;
        // The base texture stands in only when the material has no second texture. A second
        // texture that exists but has no device texture yet gives null in this slot.
        section->state.textures[RND_SLOT_SECOND] = second != nullptr ? device_of(second) : base;
        for (int b = 0; b < section->batchCount; ++b) {
            MeshBatch* batch = section->batches[b];
            if (rnd_batch_empty(batch)) {
                continue;
            }
            // All batches of a section share its one drawLink, so the record is filled again for
            // each batch just before the draw that reads it. The textures have to be in the
            // section's state by then.
            rnd_fill_record(section->drawLink, batch, &section->state);
            device->sphereInProjection(centre.x, centre.y, centre.z, radius, request->projection);
            device->setWorldMatrix(world);
            device->drawSubsetProjected(&section->drawLink, decal, request->projection,
                                        static_cast<int>(blend), request->colour);
        }
    }
}

// False only while the decal texture is not loaded, which asks for another try. A missing
// instance, object type, mesh or driver ends the request with true, as does an empty decal handle.
bool RenderSystem::bakeDecal(DecalRequest* request) {
    DeviceTexture* decal = nullptr;
    if (!decal_texture(request, &decal)) {
        return false;
    }
    DecalTarget target;
    if (!find_decal_target(request, &target)) {
        return true;
    }
    TextureData* targetData = nullptr;
    // The search goes on past a match, so if the object lists the target texture twice, the last
    // acquire decides targetData.
    for (int i = 0; i < target.object->textureCount; ++i) {
        if (target.object->textures[i].id() == request->targetTexture.id()) {
            targetData = res_acquire_texture(target.object->textures[i]);
        }
    }
    RenderDriver* device = driver();
    if (decal == nullptr || device == nullptr) {
        return true;
    }
    RenderTexture* targetTexture = targetData != nullptr ? targetData->texture : nullptr;
    const Matrix4 world = decal_world(*target.instance);
    Vector3 centre;
    float radius = 0.0f;
    bound_sphere(target.mesh->bound, &centre, &radius);
    // The same flag as in projectDecal, but this driver call takes it as a float, 1 or 0.
    const float blend = (request->flags & RND_DECAL_BLEND) != 0 ? 1.0f : 0.0f;
    Mesh* mesh = target.mesh->mesh;
    for (std::uint32_t n = 0; n < mesh->sectionCount && mesh->sections[n] != nullptr; ++n) {
        MeshSection* section = mesh->sections[n];
        ResourceRef* texture = object_texture(target.object, section->material.baseTexture);
        if (texture == nullptr || texture->id() != request->targetTexture.id() ||
            targetTexture == nullptr) {
            continue;
        }
        // The texture is made a render target for each matching section and given back after that
        // section's batches, so the two calls stay paired even when every batch is empty.
        targetTexture->makeRenderTarget();
        // The device pointer is read only after the switch to the render-target format, so that
        // the slot gets the device texture in use from then on.
        section->state.textures[RND_SLOT_BASE] = targetTexture->device;
        for (int b = 0; b < section->batchCount; ++b) {
            MeshBatch* batch = section->batches[b];
            if (rnd_batch_empty(batch)) {
                continue;
            }
            rnd_fill_record(section->drawLink, batch, &section->state);
            device->sphereInProjection(centre.x, centre.y, centre.z, radius, request->projection);
            device->setWorldMatrix(world);
            device->renderDecalIntoTexture(&section->drawLink, decal, request->projection, blend,
                                           request->colour);
        }
        targetTexture->releaseRenderTarget();
    }
    return true;
}

// False means the request has to be tried again, and a new try goes through the restore and save
// steps once more, not just the drawing.
bool RenderSystem::renderIntoTexture(TextureRenderRequest* request) {
    // A texture that is still loading waits.
    TextureData* data = res_acquire_texture(request->texture);
    if (data == nullptr) {
        return false;
    }
    // With keepCopy set the data is restored and then saved before the paint mesh is drawn;
    // without it there is a restore only, and no new copy is saved.
    if (request->keepCopy != 0) {
        data->restoreBackup(0);
        data->saveBackup();
    } else {
        data->restoreBackup(1);
    }
    // Until the texture can be drawn into, the request is tried again.
    return data->texture != nullptr && data->texture->renderPaintMesh() != 0;
}

void RenderSystem::queueTextureRender(const ResourceRef& texture, std::uint32_t keepCopy) {
    TextureRenderRequest* request = new TextureRenderRequest();
    if (request == nullptr) {
        return;
    }
    request->texture.assign(texture);
    // Kept as passed in; renderIntoTexture tests it only for being non-zero.
    request->keepCopy = keepCopy;
    textureRenders.append(request);
}
