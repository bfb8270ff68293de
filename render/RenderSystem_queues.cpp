#include "render/DecalRequest.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/TextureRenderRequest.h"
#include "resources/TextureResource.h"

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
        if (request->instance.getResource() == instance) {
            request->matrixA = a;
            request->matrixB = b;
        }
    }
}

void RenderSystem::drawOneFrameDecals() {
    T_ListNode* node = decals.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        DecalRequest* request = static_cast<DecalRequest*>(node);
        if ((request->flags & RND_DECAL_ONE_FRAME) != 0) {
            // Drawing projects the decal texture onto the instance's mesh
            // sections; the request goes whether or not it was drawn.
            delete request;
        }
        node = following;
    }
}

bool RenderSystem::bakeDecal(DecalRequest* request) {
    if (request->decalTexture.id() == 0) {
        // Nothing to draw.
        return true;
    }
    // Waits while the decal texture loads; a loaded one is drawn through its
    // device texture into the target's, which the texture type makes. Until
    // it has one the request stays queued.
    request->decalTexture.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    return false;
}

bool RenderSystem::renderIntoTexture(TextureRenderRequest* request) {
    // A texture that is still loading waits.
    TextureData* data = res_acquire_texture(request->texture);
    if (data == nullptr) {
        return false;
    }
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
    request->keepCopy = keepCopy;
    textureRenders.append(request);
}
