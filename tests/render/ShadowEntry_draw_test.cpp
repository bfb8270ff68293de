// Shadows working together on Mesa's OpenGL: a caster over a floor of
// ground polygons in the world mesh under a slanting sun, read back with
// "shadows" on and off.

#include "host/d3d8/Direct3DDevice8.h"
#include "platform/sys_memory.h"
#include "render/CameraView.h"
#include "render/ShadowEntry.h"
#include "render/rnd_settings.h"
#include "resources/ResourceServices.h"
#include "tests/fixtures/instance_data_writer.h"
#include "tests/render/SceneTest.h"
#include "tests/render/WorldInfoStandIn.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fixture for a scene whose pixels are read back. build() has to succeed before drawFrame() and
// at() are used, since at() projects through the view it sets.
class ShadowFrame : public SceneTest {
protected:
    ShadowFrame() {
        glBackend = true;
        shadowsAtStart = 1;
        // at() repeats 320 and 240 as literals, so a change of size here has to be made there too.
        screenWidth = 320;
        screenHeight = 240;
    }
    void TearDown() override {
        if (owner != nullptr) {
            owner->data.nativeInstance = nullptr;
        }
        rnd_test_world_answer() = nullptr;
        SceneTest::TearDown();
        rnd_shadows = 0;
    }

    // A mesh of one white section without geometry of its own.
    MeshResource* whiteMesh(float radius) {
        MeshResource* record = meshOf({{}}, radius);
        MeshSection* section = record->data.mesh->sections[0];
        int batch = 0;
        // With batch at 0 this fetches the first subset, the one meshOf put in. Removing it leaves
        // the quad of levelMesh() as the only geometry.
        CMS_Removesubset(CMS_Nextsubset(section, &batch, nullptr));
        MeshMaterial material = rnd_test_material();
        material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = 1.0f;
        section->material = material;
        section->state.compile(material);
        CMS_Build(section, 1);
        return record;
    }
    // A level square of half size h (render units), both faces.
    MeshResource* levelMesh(float h) {
        // Ten render units make a metre, and the factor 1.5 covers the corners at h x 1.414. For h
        // = 20 the radius is 3 m, and the corners lie 2.83 m out.
        MeshResource* record = whiteMesh(h * 0.1f * 1.5f);
        MeshSection* section = record->data.mesh->sections[0];
        MeshSubset* quad = CMS_Addsubset(section, 4, 12, 0);
        const float corners[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        int n = 0;
        if (CMS_Firstvertex(quad) != 0) {
            do {
                // Clearing the whole vertex also leaves position[1] at 0, which keeps the square
                // level.
                section->current = {};
                section->current.position[0] = corners[n][0];
                section->current.position[2] = corners[n][1];
                section->current.normal[1] = 1.0f;
                section->current.diffuse = 0xFFFFFFFFu;
                ++n;
            } while (CMS_Nextvertex(quad) != 0);
        }
        // The last six indices repeat the first two triangles with the opposite winding, so
        // neither face is lost to culling.
        const std::uint32_t indices[12] = {0, 2, 1, 1, 2, 3, 0, 1, 2, 1, 3, 2};
        n = 0;
        if (CMS_Firstindex(quad) != 0) {
            do {
                section->currentIndex = indices[n++];
            } while (CMS_Nextindex(quad) != 0);
        }
        // whiteMesh() built the section while it was empty, so it is built again now that the quad
        // is in it.
        CMS_Build(section, 1);
        return record;
    }

    // The scene: a camera 30 m up looking straight down, the sun slanting
    // along +x, a floor of 40 x 40 m of ground polygons in the world mesh
    // and a caster of 4 x 4 m 5 m above it, whose shadow falls 5 m to +x.
    void build() {
        Resource* type = cameraType(90.0f, 0.0f, 1.0f, 1000.0f);
        typeData(type).fogEnable = 0.0f;
        auto* camera = static_cast<RenderInstanceResource*>(instanceIn(world, type, 0, 300, 0));
        const Matrix4 down = placement(0.0f, -1.5707964f, 0.0f, 300.0f, 0.0f);
        // The instance was placed at this height without the turn, so both matrices of its bone
        // are overwritten with the one that looks down.
        camera->data.firstBone()->local = down;
        camera->data.firstBone()->world = down;
        target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
        view = activeView(target, camera);
        // A failed assertion only leaves build(), so the test wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(view, nullptr);

        instanceIn(world, lightType(D3DLIGHT_DIRECTIONAL, {1.0f, -1.0f, 0.0f}), 0, 0, 0);
        res_services.gameInfo = rnd_test_world_info;
        owner = gameNode(world, 0, sphere(0.0f, 0.0f, 0.0f, 1.0f));
        // The floor reaches the world object through its owner and this slot. Only the slot's
        // address is taken here, so it can be filled afterwards.
        owner->data.nativeInstance = reinterpret_cast<NativeInstance*>(&rnd_test_world_answer());
        rnd_test_world_answer() =
            instanceIn(world, objectType(whiteMesh(30.0f)), 0, 0, 0, 1, 30.0f);
        // The radius of 30 m encloses the floor, whose corners are 20 x 1.414 = 28.3 m from the
        // centre.
        GameInstanceResource* floor = gameNode(world, 0, sphere(0.0f, 0.0f, 0.0f, 30.0f));
        InstanceDataWriter w;
        w.floorRecord(0, 0.0f, 0.0f, 20.0f, 0xFFFFFFFFu);
        GameInstanceData& data = floor->data;
        // The record is copied because the writer's bytes go when build() returns. polygonCount
        // has to match the number of records written, here one.
        data.polygons = static_cast<std::uint8_t*>(sys_alloc(static_cast<int>(w.bytes.size())));
        std::memcpy(data.polygons, w.bytes.data(), w.bytes.size());
        data.polygonBytes = static_cast<std::uint32_t>(w.bytes.size());
        data.polygonCount = 1;
        data.owner.bind(owner);

        RenderInstanceResource* box = instanceIn(
            world, objectType(levelMesh(20.0f), RES_OBJECT_CASTS_SHADOWS), 0, 50, 0, 1, 3.0f);
        // Group 0 would make no pair with the light, and so no shadow.
        box->data.shadowGroup = 1;
    }

    // Clears to opaque black, so a pixel the floor does not cover reads as brightness 0. The back
    // buffer is read only after the scene has ended.
    D3dFrame drawFrame() {
        RenderDriver* device = rnd_system.driver();
        device->beginScene();
        device->clear(true, true, 0xFF000000u);
        frame();
        device->endScene();
        D3dFrame image;
        EXPECT_EQ(device->device()->readBackBuffer(&image), D3D_OK);
        return image;
    }
    std::uint32_t at(const D3dFrame& image, const Vector3& world) const {
        Vector3 device;
        view->project(&device, world);
        // Device coordinates run from -1 to 1 with y upwards, while image rows count downwards.
        // Device (0.5, 0.5) becomes pixel (240, 60).
        const int x = static_cast<int>((device.x + 1.0f) * 0.5f * 320.0f);
        const int y = static_cast<int>((1.0f - device.y) * 0.5f * 240.0f);
        EXPECT_TRUE(x >= 0 && x < 320 && y >= 0 && y < 240) << x << " " << y;
        return image.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }
    // Sum of the three colour channels without alpha, from 0 for black to 765 for white.
    static int brightness(std::uint32_t colour) {
        return static_cast<int>((colour >> 16) & 0xFF) + static_cast<int>((colour >> 8) & 0xFF) +
               static_cast<int>(colour & 0xFF);
    }

    GameInstanceResource* owner = nullptr;
};

TEST_F(ShadowFrame, ACasterDarkensTheFloorUnderItsShadowOnly) {
    ASSERT_NO_FATAL_FAILURE(build());
    // Entries, the shadow pair and its receivers come into being over successive frames, so the
    // picture is compared only once they have settled.
    for (int n = 0; n < 4; ++n) {
        drawFrame();
    }
    ASSERT_EQ(count(view->shadowEntries), 1);
    ASSERT_EQ(count(static_cast<ShadowEntry*>(view->shadowEntries.first())->polyReceivers), 1);
    // From height 50 the light moves one unit along x for each unit it falls, so the shadow spans
    // x 30 to 70. Seen from 300 up, the caster itself hides the floor only to x = 24, which leaves
    // this point visible.
    const Vector3 shadowed = {50.0f, 0.0f, 0.0f};
    const Vector3 beside = {-110.0f, 0.0f, 60.0f};
    D3dFrame on = drawFrame();
    rnd_shadows = 0;
    D3dFrame off = drawFrame();
    const int lit = brightness(at(off, beside));
    // Keeps the later margin of 100 meaningful and rules out having sampled the black background.
    EXPECT_GT(lit, 150);
    // Without shadows the floor is the same everywhere; with them darker in
    // the shadow only.
    EXPECT_NEAR(brightness(at(off, shadowed)), lit, 6);
    EXPECT_NEAR(brightness(at(on, beside)), lit, 6);
    EXPECT_LT(brightness(at(on, shadowed)), lit - 100)
        << std::hex << at(on, shadowed) << " " << at(off, shadowed);
}

} // namespace
