// Drawing the paint mesh into its texture: the queued geometry is drawn once
// through the render-target format, then released.
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/RenderTexture.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/RenderDriver.h"
#include "render/rnd_draw_record.h"
#include "resources/TextureResource.h"

namespace {

Matrix4 identity_matrix() {
    Matrix4 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

// The device texture of a TEXTURE handle acquired at full detail; null when
// it does not resolve or holds no device texture.
DeviceTexture* device_texture_of(ResourceRef& handle) {
    TextureData* data = res_acquire_texture(handle);
    RenderTexture* texture = data != nullptr ? data->texture : nullptr;
    return texture != nullptr ? texture->device : nullptr;
}

void draw_section(MeshSection* section, DeviceTexture* first, const Matrix4& world) {
    section->state.textures[RND_SLOT_BASE] = first;
    DrawBatch& record = section->drawLink;
    for (int n = 0; n < section->batchCount; ++n) {
        MeshBatch* batch = section->batches[n];
        if (batch == nullptr || batch->builtVertices <= 0 || batch->builtIndices <= 0) {
            continue;
        }
        rnd_fill_record(record, batch, &section->state);
        rnd_driver->setWorldMatrix(world);
        rnd_draw_record(&record);
    }
}

} // namespace

int RenderTexture::renderPaintMesh() {
    if (device == nullptr || paintMesh == nullptr || paintMesh->sectionCount == 0 ||
        rnd_driver == nullptr) {
        return 0;
    }
    CM_Build(paintMesh);
    makeRenderTarget();
    rnd_driver->renderIntoTexture(device, nullptr);
    const Matrix4 identity = identity_matrix();
    if (sizeQueried != 0) {
        rnd_driver->setViewMatrix(identity, &identity);
        rnd_driver->setWorldMatrix(identity);
        rnd_driver->setOrtho2x2(0);
    } else {
        rnd_driver->setPerspective(fieldOfView, aspect);
    }
    rnd_driver->enableAlphaBlend();
    DeviceTexture* first = device_texture_of(drawn);
    for (std::uint32_t n = 0; n < paintMesh->sectionCount; ++n) {
        draw_section(paintMesh->sections[n], first, identity);
    }
    rnd_driver->disableAlphaBlend();
    // Each queued geometry is drawn once.
    CM_Release(paintMesh);
    rnd_driver->renderIntoTexture(nullptr, nullptr);
    releaseRenderTarget();
    return 1;
}
