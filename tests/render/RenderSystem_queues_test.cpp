#include "render/DecalRequest.h"
#include "render/Mesh.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/TextureRenderRequest.h"
#include "render/d3d8/DeviceTexture.h"
#include "resources/ResourceFactory.h"
#include "resources/TextureResource.h"
#include "resources/world_frame_counter.h"
#include "tests/render/MeshTestSupport.h"

#include "tests/render/RenderSystemTestEngine.h"

namespace {

class RenderQueueTest : public RenderSystemTest {
protected:
    void SetUp() override {
        RenderSystemTest::SetUp();
        rnd_test_use_record();
        ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
        bind(instance, UC_IRENDER, 0x10001);
        bind(other, UC_IRENDER, 0x10002);
        bind(target, UC_TEXTURE, 0x10003);
        bind(decal, UC_TEXTURE, 0x10004);
        projection.m[0][1] = 2.0f;
    }

    std::vector<DecalRequest*> requests() {
        std::vector<DecalRequest*> out;
        for (T_ListNode* node = rnd_system.decalRequests().first(); node != nullptr;
             node = node->next()) {
            out.push_back(static_cast<DecalRequest*>(node));
        }
        return out;
    }

    ResourceRef instance;
    ResourceRef other;
    ResourceRef target;
    ResourceRef decal;
    ResourceRef none;
    Matrix4 projection = {};
};

TEST_F(RenderQueueTest, ADecalIsQueuedWithCopiedHandlesAndIdentityMatrices) {
    rnd_system.queueDecal(instance, target, decal, projection, 1, 1, 0xFF00FF00u);
    std::vector<DecalRequest*> queued = requests();
    ASSERT_EQ(queued.size(), 1u);
    DecalRequest* request = queued[0];
    EXPECT_EQ(request->instance.target(), instance.target());
    EXPECT_EQ(request->targetTexture.target(), target.target());
    EXPECT_EQ(request->decalTexture.target(), decal.target());
    EXPECT_EQ(request->projection.m[0][1], 2.0f);
    EXPECT_EQ(request->matrixA.m[3][3], 1.0f);
    EXPECT_EQ(request->matrixB.m[0][1], 0.0f);
    EXPECT_EQ(request->flags, RND_DECAL_ONE_FRAME | RND_DECAL_BLEND);
    EXPECT_EQ(request->colour, 0xFF00FF00u);
}

TEST_F(RenderQueueTest, AOneFrameDecalLeftAfterItsFrameIsDeletedWithItsHandles) {
    int instanceHandles = instance.target()->references.count();
    int targetHandles = target.target()->references.count();
    rnd_system.queueDecal(instance, target, decal, projection, 1, 0, 0);
    rnd_system.queueDecal(other, target, decal, projection, 0, 0, 0); // waits for its texture
    rnd_system.queueDecal(other, target, none, projection, 0, 0, 0);  // nothing to draw
    EXPECT_EQ(instance.target()->references.count(), instanceHandles + 1);
    rnd_system.renderFrame();
    std::vector<DecalRequest*> queued = requests();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->instance.id(), 0x10002u);
    EXPECT_EQ(queued[0]->decalTexture.id(), 0x10004u);
    EXPECT_EQ(instance.target()->references.count(), instanceHandles);
    EXPECT_EQ(target.target()->references.count(), targetHandles + 1);

    // A decal whose instance died while its texture still loads stays queued.
    delete other.target();
    rnd_system.renderFrame();
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(RenderQueueTest, OneFrameDecalsGoWhenDrawnAndMatricesReachOnlyTheirInstance) {
    rnd_system.queueDecal(instance, target, decal, projection, 1, 0, 0);
    rnd_system.queueDecal(other, target, decal, projection, 0, 0, 0);
    rnd_system.queueDecal(instance, target, decal, projection, 0, 0, 0);
    Matrix4 a = {};
    Matrix4 b = {};
    a.m[1][1] = 5.0f;
    b.m[2][2] = 7.0f;
    rnd_system.setDecalMatrices(instance.target(), a, b);
    std::vector<DecalRequest*> queued = requests();
    EXPECT_EQ(queued[0]->matrixA.m[1][1], 5.0f);
    EXPECT_EQ(queued[2]->matrixB.m[2][2], 7.0f);
    EXPECT_EQ(queued[1]->matrixA.m[1][1], 1.0f);

    rnd_system.drawOneFrameDecals();
    queued = requests();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->flags & RND_DECAL_ONE_FRAME, 0u);
    EXPECT_EQ(queued[1]->flags & RND_DECAL_ONE_FRAME, 0u);
}

TEST_F(RenderQueueTest, ATextureThatDoesNotLoadKeepsItsRequestQueued) {
    rnd_system.queueTextureRender(target, 1);
    rnd_system.renderFrame();
    rnd_system.renderFrame();
    T_ListNode* node = rnd_system.textureRenderRequests().first();
    ASSERT_NE(node, nullptr);
    TextureRenderRequest* request = static_cast<TextureRenderRequest*>(node);
    EXPECT_EQ(request->texture.id(), 0x10003u);
    EXPECT_EQ(request->keepCopy, 1u);
    EXPECT_EQ(request->next(), nullptr);
}

// A loaded texture's request restores the backup (keeping a saved copy with
// keep-copy), draws the paint mesh into the texture, releases its sections
// and goes; the texture leaves the render-target format 64 frames later.
TEST_F(RenderQueueTest, ATextureRenderRequestDrawsThePaintMeshAndGoes) {
    res_set_type_factory(UC_TEXTURE, res_make_texture);
    const std::string text =
        "sourcefile " + std::string(VARNOK_FIXTURE_DIR) + "/textures/alpha.ptx\r\n";
    for (std::uint32_t keepCopy : {1u, 0u}) {
        Resource* record = described(UC_TEXTURE, text);
        record->requestedDetail = 1000.0f;
        record->load(text.data(), 1.0f);
        TextureData& data = static_cast<TextureResource*>(record)->data;
        ASSERT_NE(data.texture, nullptr);
        ASSERT_NE(data.texture->device, nullptr);
        data.texture->querySize();
        MeshSection* section = CM_Addsection(data.texture->paintMesh, RND_SECTION_FLAGS,
                                             rnd_test_material(), RND_VF_QUAD, 2, 0, 1);
        rnd_test_subset(section, 4, 6);
        ResourceRef handle;
        handle.bind(record);
        rnd_system.queueTextureRender(handle, keepCopy);
        rnd_system.renderFrame();
        EXPECT_EQ(rnd_system.textureRenderRequests().first(), nullptr) << keepCopy;
        EXPECT_EQ(data.texture->paintMesh->sectionCount, 0u);
        EXPECT_EQ(data.texture->device->format, RND_FORMAT_RENDER_TARGET);
        EXPECT_EQ(data.backup != nullptr, keepCopy != 0);
        world_frame_counter += RND_RENDER_TARGET_IDLE_FRAMES;
        rnd_system.renderFrame();
        EXPECT_EQ(data.texture->device->format, data.texture->format);
        EXPECT_NE(data.texture->format, RND_FORMAT_RENDER_TARGET);
        EXPECT_EQ(rnd_render_target_count(), 0);
        handle.release();
        delete record;
    }
    rnd_test_wait_for_jobs();
}

} // namespace
