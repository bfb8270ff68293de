/*
 * Exercises the render system's two queues, decals and texture renders, from queueing until a
 * request is drawn, dropped or left waiting. RenderQueueTest mostly uses probe records that never
 * become drawable, which shows how long requests stay and which handles they hold. DecalQueueTest
 * builds loaded textures, a mesh, an object type and an instance, and reads the resulting draws
 * back from RecordingDriver. In both, renderFrame works through the queues, while
 * drawOneFrameDecals deals with just the decals flagged for one frame. Type factories and the
 * recording driver have to be set before the records and the renderer that use them are made.
 */
#include "render/DecalRequest.h"
#include "render/Mesh.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/TextureRenderRequest.h"
#include "render/d3d8/DeviceTexture.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceFactory.h"
#include "resources/TextureResource.h"
#include "resources/res_create.h"
#include "resources/world_frame_counter.h"
#include "tests/render/MeshTestSupport.h"
#include "tests/render/RecordingDriver.h"

#include "tests/render/RenderSystemTestEngine.h"

#include <initializer_list>

namespace {

// Holds handles to bare probe records, with the renderer started on the recording device. Tests
// that need a texture to load replace the texture factory themselves.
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
        // A single odd element marks this matrix, so a test can tell that the request carries it
        // rather than an identity.
        projection.m[0][1] = 2.0f;
    }

    // Collects the queue's nodes in order as plain pointers. A frame may delete requests, so the
    // list has to be taken again after each drawing call.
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
    // The two ones after the projection ask for a one-frame decal and for blending, and come back
    // as the two flag bits checked below.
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
    // The counts are taken before queueing so that the handles each request holds show up as
    // differences. All three requests hold the target, but only the first holds this instance.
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
    // Of the three requests on the target one is left, the one waiting for its decal, so the count
    // stands one above the start.
    EXPECT_EQ(target.target()->references.count(), targetHandles + 1);

    // A decal whose instance died while its texture still loads stays queued.
    delete other.target();
    rnd_system.renderFrame();
    // Waiting for the decal comes before looking at the instance: in DecalQueueTest, where the
    // decal is loaded, a request without an instance goes within one frame.
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(RenderQueueTest, OneFrameDecalsGoWhenDrawnAndMatricesReachOnlyTheirInstance) {
    rnd_system.queueDecal(instance, target, decal, projection, 1, 0, 0);
    rnd_system.queueDecal(other, target, decal, projection, 0, 0, 0);
    rnd_system.queueDecal(instance, target, decal, projection, 0, 0, 0);
    // The two matrices are marked at different elements, 5 in a and 7 in b, so swapping them would
    // show. The request in the middle belongs to the other instance and must keep the 1 of its
    // identity matrix.
    Matrix4 a = {};
    Matrix4 b = {};
    a.m[1][1] = 5.0f;
    b.m[2][2] = 7.0f;
    rnd_system.setDecalMatrices(instance.target(), a, b);
    std::vector<DecalRequest*> queued = requests();
    EXPECT_EQ(queued[0]->matrixA.m[1][1], 5.0f);
    EXPECT_EQ(queued[2]->matrixB.m[2][2], 7.0f);
    EXPECT_EQ(queued[1]->matrixA.m[1][1], 1.0f);

    // Only the first request carries the one-frame flag. The other two stay for renderFrame, so
    // two remain, in their old order.
    rnd_system.drawOneFrameDecals();
    queued = requests();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->flags & RND_DECAL_ONE_FRAME, 0u);
    EXPECT_EQ(queued[1]->flags & RND_DECAL_ONE_FRAME, 0u);
}

TEST_F(RenderQueueTest, ATextureThatDoesNotLoadKeepsItsRequestQueued) {
    rnd_system.queueTextureRender(target, 1);
    // Two frames show that the request survives repeated attempts and is neither dropped nor
    // queued a second time.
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
    // From here on texture records are real ones instead of probes, which the casts to
    // TextureResource below depend on.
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
        // The section gives the paint mesh something to draw. That the section count is back at
        // zero after the frame shows the mesh was emptied.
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
        // The backup must be there exactly when a copy was asked for: present in the first round
        // with 1, absent in the second with 0.
        EXPECT_EQ(data.backup != nullptr, keepCopy != 0);
        // Moving the counter on lets the idle time pass without drawing that many frames. The next
        // renderFrame then finds the texture idle long enough and gives it back its own format.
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

namespace {

// Decals on a render instance of an object type whose mesh has two sections:
// the first textured with the target, the second with another texture.
class DecalQueueTest : public RenderSystemTest {
protected:
    // The order matters: the factories come before any record is made, and the recording driver is
    // installed before startup, which creates the driver. The textures are loaded after that,
    // since their device textures come from the running driver.
    void SetUp() override {
        RenderSystemTest::SetUp();
        res_set_type_factory(UC_TEXTURE, res_make_texture);
        res_set_type_factory(UC_MESH, res_make_mesh);
        res_set_type_factory(UC_TROBJECT, res_make_object_type);
        res_set_type_factory(UC_IRENDER, res_make_render_instance);
        rnd_test_use_record();
        RecordingDriver::install();
        ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
        const std::string image =
            "sourcefile " + std::string(VARNOK_FIXTURE_DIR) + "/textures/alpha.ptx\r\n";
        // The three handles get separate records of the same image, so their device textures can
        // be told apart by pointer. The fourth names a file that is not there and never becomes
        // drawable.
        target.bind(texture(image));
        otherTexture.bind(texture(image));
        decal.bind(texture(image));
        missing.bind(texture("sourcefile nowhere.ptx\r\n"));

        Resource* meshRecord = described(UC_MESH, "flags 0\r\n");
        meshRecord->load(nullptr, 1.0f);
        mesh.bind(meshRecord);
        MeshData& meshData = static_cast<MeshResource*>(meshRecord)->data;
        meshData.mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_MESH, 2);
        for (int n = 0; n < 2; ++n) {
            MeshMaterial material = rnd_test_material();
            material.baseTexture = static_cast<std::int16_t>(n);
            // Texture indices refer to the object type's list of two, target and then
            // otherTexture. Section 0 has base 0 and second 1; section 1 has base 1 and second 7,
            // which is past the end of the list.
            material.secondTexture = n == 0 ? 1 : 7;
            MeshSection* section =
                CM_Addsection(meshData.mesh, RND_SECTION_FLAGS, material, RND_VF_MESH, 2, 0, 0);
            rnd_test_subset(section, 4, 6);
        }
        CM_Build(meshData.mesh);
        Resource* typeRecord = described(UC_TROBJECT, "flags 0\r\n");
        typeRecord->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f);
        ObjectTypeData& object = static_cast<ObjectTypeResource*>(typeRecord)->data;
        object.mesh.bind(meshRecord);
        const std::uint32_t textures[2] = {target.id(), otherTexture.id()};
        object.setTextures(textures, 2);
        type.bind(typeRecord);
        ResourceRef parent;
        const std::uint32_t bones[1] = {0};
        instance.bind(res_create_render_instance(parent, type, nullptr, 1, bones));
        // The shift of 5 along x marks the bone's world matrix. Tests look for it in element
        // [3][0] of the matrix the driver was given.
        placed.setIdentity();
        placed.m[3][0] = 5.0f;
        static_cast<RenderInstanceResource*>(instance.target())
            ->data.findBoneByName("bone00")
            ->world = placed;
    }
    // The records go while the renderer that made their objects is there.
    void TearDown() override {
        // Users are deleted before what they use: the instance, then its type, the mesh and last
        // the textures.
        for (ResourceRef* handle :
             {&instance, &type, &mesh, &target, &otherTexture, &decal, &missing}) {
            delete handle->getResource();
        }
        RenderSystemTest::TearDown();
        rnd_test_wait_for_jobs();
    }

    static Resource* texture(const std::string& text) {
        Resource* record = described(UC_TEXTURE, text);
        record->requestedDetail = 1000.0f;
        record->load(text.data(), 1.0f);
        return record;
    }
    // Follows the record to its device texture without checks, so it suits only handles whose
    // image has loaded, not missing.
    DeviceTexture* device(ResourceRef& handle) {
        return static_cast<TextureResource*>(handle.target())->data.texture->device;
    }
    std::size_t queued() {
        std::size_t n = 0;
        for (T_ListNode* node = rnd_system.decalRequests().first(); node != nullptr;
             node = node->next()) {
            ++n;
        }
        return n;
    }

    ResourceRef target;
    ResourceRef otherTexture;
    ResourceRef decal;
    ResourceRef missing;
    ResourceRef type;
    ResourceRef mesh;
    ResourceRef instance;
    ResourceRef none;
    Matrix4 projection = {};
    Matrix4 placed = {};
};

TEST_F(DecalQueueTest, ABakedDecalDrawsIntoTheTargetsSectionsInsideTheTarget) {
    rnd_system.queueDecal(instance, target, decal, projection, 0, 1, 0xFF112233u);
    rnd_system.renderFrame();
    EXPECT_EQ(queued(), 0u);
    std::vector<DriverCall> drawn = RecordingDriver::named("renderDecalIntoTexture");
    ASSERT_EQ(drawn.size(), 1u);
    // One draw is right although the mesh has two sections, because only section 0 has the target
    // as its base texture.
    EXPECT_EQ(drawn[0].first, device(target));
    // The format was noted during the call, so it proves that the texture had already been
    // switched when the decal was drawn.
    EXPECT_EQ(drawn[0].firstFormat, RND_FORMAT_RENDER_TARGET);
    EXPECT_EQ(drawn[0].decal, device(decal));
    EXPECT_EQ(drawn[0].matrix.m[3][0], 5.0f);
    // For this call the recorder stores the facing argument, cut to an int, as the flag.
    EXPECT_EQ(drawn[0].flag, 1);
    EXPECT_EQ(drawn[0].colour, 0xFF112233u);
    EXPECT_TRUE(RecordingDriver::named("drawSubsetProjected").empty());
}

TEST_F(DecalQueueTest, RequestsWaitForTheirDecalAndGoWithoutTarget) {
    // Waiting while the decal texture has nothing to draw with.
    rnd_system.queueDecal(instance, target, missing, projection, 0, 0, 0);
    rnd_system.renderFrame();
    rnd_system.renderFrame();
    EXPECT_EQ(queued(), 1u);
    // Deleting the node also takes it out of the list, so the counts below start from an empty
    // queue.
    delete rnd_system.decalRequests().first();
    // A missing instance, an empty decal: gone, nothing drawn.
    rnd_system.queueDecal(none, target, decal, projection, 0, 0, 0);
    rnd_system.queueDecal(instance, target, none, projection, 0, 0, 0);
    rnd_system.renderFrame();
    EXPECT_EQ(queued(), 0u);
    // An object type without mesh drops the request too.
    static_cast<ObjectTypeResource*>(type.target())->data.mesh.release();
    rnd_system.queueDecal(instance, target, decal, projection, 0, 0, 0);
    rnd_system.renderFrame();
    EXPECT_EQ(queued(), 0u);
    EXPECT_TRUE(RecordingDriver::named("renderDecalIntoTexture").empty());
}

TEST_F(DecalQueueTest, AnInstanceWithoutBonesIsDrawnAtTheIdentity) {
    auto* record = static_cast<RenderInstanceResource*>(instance.target());
    // The instance was made with one bone, so none is left to supply a world matrix.
    delete record->data.firstBone();
    rnd_system.queueDecal(instance, target, decal, projection, 0, 0, 0);
    rnd_system.renderFrame();
    std::vector<DriverCall> drawn = RecordingDriver::named("renderDecalIntoTexture");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].matrix.m[3][0], 0.0f);
    // The recorder's matrix starts as all zeros. The 1 on the diagonal therefore shows that an
    // identity was really set, not that the call was left out.
    EXPECT_EQ(drawn[0].matrix.m[0][0], 1.0f);
}

TEST_F(DecalQueueTest, AOneFrameDecalIsProjectedWithItsSecondTexture) {
    // The colours 7 and 8 serve as labels, showing that the draws come in the order of queueing.
    // Each request picks the section whose base texture is its target: section 1 for the first,
    // section 0 for the second.
    rnd_system.queueDecal(instance, otherTexture, decal, projection, 1, 0, 7);
    rnd_system.queueDecal(instance, target, decal, projection, 1, 1, 8);
    rnd_system.drawOneFrameDecals();
    EXPECT_EQ(queued(), 0u);
    std::vector<DriverCall> drawn = RecordingDriver::named("drawSubsetProjected");
    ASSERT_EQ(drawn.size(), 2u);
    // The second section's second index lies outside the list: the first again.
    EXPECT_EQ(drawn[0].first, device(otherTexture));
    EXPECT_EQ(drawn[0].second, device(otherTexture));
    EXPECT_EQ(drawn[0].colour, 7u);
    EXPECT_EQ(drawn[1].first, device(target));
    // Section 0 has second index 1, which is inside the list and gives otherTexture.
    EXPECT_EQ(drawn[1].second, device(otherTexture));
    EXPECT_EQ(drawn[1].flag, 1);
    EXPECT_EQ(drawn[1].matrix.m[3][0], 5.0f);
    // No target switch.
    EXPECT_NE(drawn[1].firstFormat, RND_FORMAT_RENDER_TARGET);
    EXPECT_TRUE(RecordingDriver::named("renderDecalIntoTexture").empty());
}

} // namespace
