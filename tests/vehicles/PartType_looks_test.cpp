// A part's own looks: private copies of its texture, mesh and render
// object, swaps, paint, decals and the damage dent.
#include "physics/ContactJoint.h"
#include "render/DecalRequest.h"
#include "render/RenderSystem.h"
#include "render/rnd_resource_services.h"
#include "resources/RenderInstanceData.h"
#include "tests/vehicles/PartInstanceTest.h"
#include "world/RenderRef.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Gives parts a mesh and a texture file to copy and installs the render object services. Decal
// requests collect in the shared rnd_system, so they are removed after each test to keep the
// counts of the next one right.
class PartLooks : public PartInstanceTest {
public:
    void SetUp() override {
        PartInstanceTest::SetUp();
        for (const char* file : {"meshes/box.msh", "textures/box.ptx"}) {
            std::filesystem::path from = std::string(VARNOK_FIXTURE_DIR) + "/" + file;
            // The files land in the current directory under their bare names, "box.msh" for
            // "meshes/box.msh". copy_file reports an error if the target exists, so the directory
            // must not hold them yet.
            std::filesystem::copy_file(from, from.filename());
        }
        rnd_install_object_services();
    }
    void TearDown() override {
        // The loop ends because deleting a node also takes it off the list, which makes the next
        // one first.
        while (T_ListNode* node = rnd_system.decalRequests().first()) {
            delete node;
        }
        PartInstanceTest::TearDown();
        rnd_remove_resource_services();
    }
    // Code 16 carries a text command such as "paint", code 4 a hit.
    static void send(PartInstance* part, uint32_t code, const std::string& text) {
        world_game.sendTextEvent(part->self, nullptr, code, text.c_str(), nullptr);
    }
    static int decalCount() {
        int count = 0;
        for (T_ListNode* node = rnd_system.decalRequests().first(); node != nullptr;
             node = node->next()) {
            ++count;
        }
        return count;
    }
    // Takes the tail of the queue as the newest request, so it depends on requests being appended.
    // The result is null when the queue is empty.
    static DecalRequest* lastDecal() {
        T_ListNode* last = nullptr;
        for (T_ListNode* node = rnd_system.decalRequests().first(); node != nullptr;
             node = node->next()) {
            last = node;
        }
        return static_cast<DecalRequest*>(last);
    }
};

TEST_F(PartLooks, PaintCopiesThePackagedTextureAndItsRenderObjectFirst) {
    PartInstance* part = partOf(spawn(partType(25), ""));
    PartType* type = typeOf(partType(25));
    // The same id changes nothing.
    type->setTexture(part, part->texture.id());
    EXPECT_EQ(part->renderObject.id(), type->renderObject.id());
    send(part, 16, "paint 0.5 0.5 -1 0 0.02");
    uint32_t painted = part->texture.id();
    EXPECT_TRUE(res_is_runtime_id(painted));
    EXPECT_TRUE(res_is_runtime_id(part->renderObject.id()));
    // The render instance has to move to the copied render object as well, or the part would go on
    // being drawn with the one it shares through its type.
    EXPECT_EQ(RenderRef::acquireData(part->renders[0])->renderType.id(), part->renderObject.id());
    // A second paint keeps the copy; a packaged texture replaces it and the
    // copy goes.
    send(part, 16, "paint 0.2 0.2 -16777216 0 0.05");
    EXPECT_EQ(part->texture.id(), painted);
    // Read after the second paint, so the one deletion counted below belongs to the texture swap
    // alone.
    int before = world_game.deleteCount;

    send(part, 16, "texture " + std::to_string(static_cast<int32_t>(packageId(41))));
    EXPECT_EQ(part->texture.id(), packageId(41));
    EXPECT_EQ(world_game.deleteCount, before + 1);
}

TEST_F(PartLooks, AOneFrameDecalCopiesNoTexture) {
    PartInstance* part = partOf(spawn(partType(25), ""));
    // A one-frame decal changes no texture for good, so it can aim at the packaged texture 41
    // directly.
    send(part, 16, "decal 0,0 0,1,0 0,1,-5 1 0 1 1");
    EXPECT_EQ(part->texture.id(), packageId(41));
    ASSERT_EQ(decalCount(), 1);
    DecalRequest* decal = lastDecal();
    EXPECT_NE(decal->flags & RND_DECAL_ONE_FRAME, 0u);
    EXPECT_EQ(decal->colour, 0u);
    EXPECT_EQ(decal->targetTexture.id(), packageId(41));
    // Baked: on a private copy, in white by default.
    send(part, 16, "decal");
    EXPECT_TRUE(res_is_runtime_id(part->texture.id()));
    // The one-frame request is still queued, so the baked one is the second and the last.
    ASSERT_EQ(decalCount(), 2);
    EXPECT_EQ(lastDecal()->flags & RND_DECAL_ONE_FRAME, 0u);
    EXPECT_EQ(lastDecal()->colour, 0xFFFFFFFFu);
    EXPECT_EQ(lastDecal()->targetTexture.id(), part->texture.id());
}

// A hit of 0.3 after the damage factor, at deformation 1: the mesh is
// copied to be dented and the decal of alpha 191 is baked into a copy of
// the texture.
TEST_F(PartLooks, ADentingHitCopiesMeshAndTextureAndQueuesItsDecal) {
    PartInstance* part = partOf(spawn(partType(25), "0,0,0,0,0,0"));
    Resource* other = spawn(partType(21), "3,0,0,0,0,0");
    auto* contact = new ContactJoint;
    Vector3 point = {0.0f, 0.5f, 0.0f};
    Vector3 normal = {0.0f, 1.0f, 0.0f};
    Vector3 none = {};
    // The other part's body goes first and the dented part's second, with the contact point half a
    // unit above the origin where the dented part stands.
    contact->setup(bodyOf(partOf(other)->physics), bodyOf(part->mainPhysics), nullptr, nullptr,
                   nullptr, none, point, normal, 0.0f);
    char text[64];
    // Text cannot carry a pointer, so the contact travels as a hexadecimal token registered under
    // TOKEN_CONTACT. The contact must therefore stay alive until the event has been handled.
    std::snprintf(text, sizeof(text), "3.00,0x%x,-1",
                  static_cast<unsigned>(sys_token_of(contact, TOKEN_CONTACT)));
    send(part, 4, text);
    // The 3.00 in the text counts as 0.3 after the damage factor, and 1 - 0.3 leaves 0.7.
    EXPECT_FLOAT_EQ(part->tear, 0.7f);
    EXPECT_TRUE(res_is_runtime_id(part->mesh.id()));
    EXPECT_TRUE(res_is_runtime_id(part->texture.id()));
    ASSERT_EQ(decalCount(), 1);
    // Alpha sits in the top byte: 0xBF is 191, and the lower three bytes are white.
    EXPECT_EQ(lastDecal()->colour, 0xBFFFFFFFu);
    EXPECT_EQ(lastDecal()->decalTexture.id(), typeOf(partType(25))->decalTexture.id());
    // Without the one-frame flag the decal is baked, which is why the texture had to be copied
    // first.
    EXPECT_EQ(lastDecal()->flags, 0u);
    delete contact;
}

} // namespace
