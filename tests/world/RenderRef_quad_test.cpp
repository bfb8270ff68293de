/*
 * Checks the quad that RenderRef::addColorQuad draws into the mesh of an instance's object type.
 * The fixture supplies loaded textures and reads vertices back out of the new mesh section. One
 * call has several effects that the tests follow in turn: a section with its material and subset,
 * the texture bound to the type, and a render request in the renderer's global queue. That queue
 * outlives a test, so the fixture empties it on the way out.
 */
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/TextureRenderRequest.h"
#include "resources/ResourceServices.h"
#include "resources/TextureResource.h"
#include "tests/world/RenderTypeTest.h"
#include "world/RenderRef.h"

#include <vector>

namespace {

class RenderRefQuad : public RenderTypeTest {
public:
    // Requests left in the global queue would reach the next test, and they hold handles to this
    // test's records, so they go before the base class tears down. The loop asks for the first
    // node anew each round and relies on a deleted node taking itself off the list.
    void TearDown() override {
        T_List& queued = rnd_system.textureRenderRequests();
        while (T_ListNode* node = queued.first()) {
            delete node;
        }
        RenderTypeTest::TearDown();
    }
    // A loaded texture record with a texture object of its own.
    Resource* texture() {
        Resource* made = record(UC_TEXTURE);
        static_cast<TextureResource*>(made)->data.texture = res_services.createTexture(16, 0);
        made->setLoaded(1);
        made->detail = 1.0f;
        made->requestedDetail = 1.0f;
        return made;
    }
    // The four vertices' positions (x, y) and first texture coordinates.
    static std::vector<float> corners(MeshSection* section, MeshSubset* subset) {
        // Seeking a vertex loads it into the section's current vertex, so the section must be the
        // one that owns the subset. The result has four floats a vertex: vertex i starts at i * 4
        // with x, y, u, v.
        std::vector<float> out;
        CMS_Firstvertex(subset);
        for (int i = 0; i < 4; ++i) {
            CMS_Seekvertex(subset, 0, i);
            out.push_back(section->current.position[0]);
            out.push_back(section->current.position[1]);
            out.push_back(section->current.texture[0][0]);
            out.push_back(section->current.texture[0][1]);
        }
        return out;
    }
    static MeshSubset* subsetOf(MeshSection* section) {
        return static_cast<MeshSubset*>(section->pending.first());
    }
};

TEST_F(RenderRefQuad, ADiamondAboutTheTexturePointWithTheColoursMaterial) {
    ObjectTypeResource* type = objectType();
    ASSERT_NE(mesh(), nullptr);
    ResourceRef handle;
    ASSERT_EQ(RenderRef::create(handle, ref(owner), ref(type), nullptr), 1);
    Resource* paint = texture();
    ResourceRef& paintRef = ref(paint);
    ASSERT_EQ(RenderRef::addColorQuad(handle, 0.25f, 0.25f, 0x80FF0000u, &paintRef, 0.1f), 1);
    ASSERT_EQ(mesh()->sectionCount, 1u);
    MeshSection* section = mesh()->sections[0];
    EXPECT_EQ(section->flags, 0x80000001u);
    EXPECT_EQ(section->format, 65553u);
    EXPECT_EQ(section->indexKind, 2);
    // The colour is read as alpha, red, green, blue from the top byte down: 0x80FF0000 gives alpha
    // 128 / 255, full red and no green or blue.
    EXPECT_FLOAT_EQ(section->material.diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(section->material.diffuse[1], 0.0f);
    EXPECT_FLOAT_EQ(section->material.diffuse[2], 0.0f);
    EXPECT_FLOAT_EQ(section->material.diffuse[3], 128.0f / 255.0f);
    MeshSubset* subset = subsetOf(section);
    ASSERT_NE(subset, nullptr);
    EXPECT_EQ(subset->vertexCount, 4);
    EXPECT_EQ(subset->indexCount, 6);
    const std::vector<float> got = corners(section, subset);
    // The texture point (0.25, 0.25) becomes the centre (-0.5, 0.5): x is 2 * 0.25 - 1, and y is
    // flipped, 1 - 2 * 0.25. Each corner lies 0.1 from the centre along one axis, which makes a
    // diamond and not an upright square.
    const float expected[16] = {-0.6f, 0.5f, 0, 0, -0.5f, 0.4f, 1, 0,
                                -0.4f, 0.5f, 1, 1, -0.5f, 0.6f, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
    }
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < 6; ++i) {
        indices.push_back(rnd_subset_index(subset, i));
    }
    // Two triangles share the diagonal from vertex 0 to vertex 2.
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));

    EXPECT_EQ(type->data.textureCount, 1);
    EXPECT_EQ(type->data.textures[0].getResource(), paint);
    EXPECT_EQ(static_cast<TextureResource*>(paint)->data.texture->sizeQueried, 1);
    T_List& queued = rnd_system.textureRenderRequests();
    ASSERT_NE(queued.first(), nullptr);
    auto* request = static_cast<TextureRenderRequest*>(queued.first());
    // The request's texture handle holds the render instance being drawn to, not the paint
    // texture.
    EXPECT_EQ(request->texture.getResource(), handle.getResource());
    EXPECT_EQ(request->keepCopy, 0u);
    EXPECT_EQ(request->next(), nullptr);
}

TEST_F(RenderRefQuad, SizeZeroCoversTheWholeTargetAndNoMeshDrawsNothing) {
    ObjectTypeResource* type = objectType();
    ResourceRef handle;
    ASSERT_EQ(RenderRef::create(handle, ref(owner), ref(type), nullptr), 1);
    ASSERT_EQ(RenderRef::addColorQuad(handle, 0.9f, 0.1f, 0xFFFFFFFFu, nullptr, 0.0f), 1);
    MeshSection* section = mesh()->sections[0];
    const std::vector<float> got = corners(section, subsetOf(section));
    // With size 0 the point (0.9, 0.1) plays no part: the corners are those of the full range from
    // -1 to 1, as an upright square.
    const float expected[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i * 4], expected[i * 2]);
        EXPECT_EQ(got[i * 4 + 1], expected[i * 2 + 1]);
    }
    // Without a texture the type's first slot stays empty, yet the quad is still drawn.
    EXPECT_EQ(type->data.textures[0].getResource(), nullptr);

    // The instance and its type remain; only the mesh is gone, and that is enough for the answer
    // 0.
    type->data.mesh.release();
    EXPECT_EQ(RenderRef::addColorQuad(handle, 0.5f, 0.5f, 0, nullptr, 0.1f), 0);
    ResourceRef empty;
    EXPECT_EQ(RenderRef::addColorQuad(empty, 0.5f, 0.5f, 0, nullptr, 0.1f), 0);
}

} // namespace
