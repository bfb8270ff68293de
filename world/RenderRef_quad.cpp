// Coloured quads drawn into the texture a render instance renders to.
#include "render/Mesh.h"
#include "render/MeshMaterial.h"
#include "render/MeshSection.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/TextureResource.h"
#include "resources/res_types.h"
#include "world/RenderRef.h"

namespace {

// Two triangles sharing the diagonal 0-2, which needs the corners listed in order around the quad.
constexpr std::uint32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Also hands back the object type, because the caller sets the texture there and not on the
// instance.
Mesh* instance_mesh(RenderInstanceData& data, ObjectTypeData** object) {
    *object = data.objectType(1.0f);
    if (*object == nullptr) {
        return nullptr;
    }
    auto* mesh = static_cast<MeshData*>((*object)->mesh.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    return mesh != nullptr ? mesh->mesh : nullptr;
}

} // namespace

int RenderRef::addColorQuad(ResourceRef& handle, float x, float y, std::uint32_t colour,
                            ResourceRef* texture, float size) {
    RenderInstanceData* data = acquireData(handle);
    ObjectTypeData* object = nullptr;
    Mesh* mesh = data != nullptr ? instance_mesh(*data, &object) : nullptr;
    if (mesh == nullptr) {
        return 0;
    }
    MeshMaterial material = {};
    material.setDefaults();
    // The colour is split as ARGB: 0x80FF4000 gives red 1.0, green 64/255 = 0.251, blue 0 and, in
    // diffuse[3], alpha 128/255 = 0.502.
    material.diffuse[0] = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    material.diffuse[1] = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
    material.diffuse[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    material.diffuse[3] = static_cast<float>(colour >> 24 & 0xFF) / 255.0f;
    MeshSection* section =
        CM_Addsection(mesh, RND_SECTION_FLAGS, material, RND_VF_QUAD, RND_INDEX_16, 0, 0);
    MeshSubset* subset = section != nullptr ? CMS_Addsubset(section, 4, 6, 0) : nullptr;
    if (subset == nullptr) {
        return 0;
    }

    // A diamond about the point (x, y) of the texture (y downwards) in the
    // -1 to 1 range of the target, or the whole target.
    float corners[4][2];
    // A NaN size fails this test as well and gives the whole target.
    if (size > 0.0f) {
        // Maps 0 to 1 onto -1 to 1 and turns y upwards. The point (0.75, 0.25) becomes (0.5, 0.5),
        // and with size 0.25 the corners are (0.25, 0.5), (0.5, 0.25), (0.75, 0.5) and (0.5,
        // 0.75). Nothing is clamped, so a diamond near the edge reaches beyond the range.
        float cx = 2.0f * x - 1.0f;
        float cy = -(2.0f * y - 1.0f);
        const float diamond[4][2] = {
            {cx - size, cy}, {cx, cy - size}, {cx + size, cy}, {cx, cy + size}};
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = diamond[i][0];
            corners[i][1] = diamond[i][1];
        }
    } else {
        const float whole[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = whole[i][0];
            corners[i][1] = whole[i][1];
        }
    }
    // Paired with the corners by index, so on the diamond the texture stands turned by 45 degrees,
    // with (0, 0) at the left corner.
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Sets the position for writing; each vertex's components must be set before CMS_Nextvertex
    // steps on.
    CMS_Firstvertex(subset);
    for (int i = 0; i < 4; ++i) {
        CMS_Setcomponent(section, 0, corners[i][0], corners[i][1], 0.0f, 0.0f);
        CMS_Setcomponent(section, 2, uv[i][0], uv[i][1], 0.0f, 0.0f);
        CMS_Nextvertex(subset);
    }
    CMS_Firstindex(subset);
    for (std::uint32_t index : kQuadIndices) {
        section->currentIndex = index;
        CMS_Nextindex(subset);
    }

    std::uint32_t textureId = texture != nullptr ? texture->id() : 0;
    // Id 0 stands for no texture. The list belongs to the object type, so it is not private to
    // this instance.
    object->setTextures(&textureId, 1);
    if (texture != nullptr) {
        // Acquired before the draw is queued; a texture that does not come does not stop the
        // queueing.
        auto* textureData = static_cast<TextureData*>(texture->acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
        if (textureData != nullptr && textureData->texture != nullptr) {
            textureData->texture->querySize();
        }
    }
    // Comes last, when the section has its vertices, indices and texture.
    rnd_system.queueTextureRender(handle, 0);
    return 1;
}
