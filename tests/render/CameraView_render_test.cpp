// The view's frame working together: a generated city block loaded from its
// package, drawn on Mesa's OpenGL and read back, and drawn again once the
// still boxes have turned static and merged; the record backend's call log
// counts the draw calls.

#include "host/d3d8/Direct3DDevice8.h"
#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "render/CameraView.h"
#include "render/RenderViewport.h"
#include "tests/render/SceneTest.h"
#include "tests/support/WorkFolder.h"

#include <cstdlib>

namespace {

// The generated city block (tests/fixtures/make_city_block.py: a ground,
// 50 boxes of two types in two blocks, two lights and a camera) loaded from
// its package, on Mesa's OpenGL or on the record backend.
class CameraViewBlock : public CameraViewTest {
protected:
    explicit CameraViewBlock(bool gl) {
        glBackend = gl;
        screenWidth = 320;
        screenHeight = 240;
    }
    void TearDown() override {
        // The merged geometry's buffers go while the device is there.
        if (view != nullptr) {
            view->releaseEntries();
        }
        rnd_test_wait_for_jobs();
        camera.release();
        screen.release();
        block.release();
        rnd_test_wait_for_jobs();
        CameraViewTest::TearDown();
    }

    // Box n of the block: its front face's centre (render units), and whether
    // it is red.
    static Vector3 boxFront(int n) {
        const int column = n % 10;
        const int row = n / 10;
        return Vector3{(static_cast<float>(column) - 4.5f) * 40.0f,
                       (static_cast<float>(row) - 2.0f) * 40.0f, -590.0f};
    }
    static bool isRed(int n) { return (n % 10 + n / 10) % 2 == 0; }

    // One frame of the block's viewport on a black back buffer, the loads
    // and updates it asked for run after it.
    void drawFrame(D3dFrame* image = nullptr) {
        ++world_frame_counter;
        RenderDriver* device = rnd_system.driver();
        device->beginScene();
        device->clear(true, true, 0xFF000000u);
        d3d_record_log_clear();
        driver()->draws.clear();
        driver()->lights.clear();
        target->render();
        device->endScene();
        if (image != nullptr) {
            EXPECT_EQ(device->device()->readBackBuffer(image), D3D_OK);
        }
        res_engine.processLoads();
        res_engine.processUpdates();
    }

    static int count(const T_List& list) {
        int n = 0;
        for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
            ++n;
        }
        return n;
    }
    static int count(const DualList& list) {
        int n = 0;
        for (DualListNode* node = list.first(0); node != nullptr; node = node->next(0)) {
            ++n;
        }
        return n;
    }

    // Whether the objects have drawable entries and the lights theirs.
    bool loaded(int objects, int lights) const {
        if (view == nullptr || count(view->lightEntries) != lights) {
            return false;
        }
        int drawable = 0;
        for (T_ListNode* node = view->objectEntries.first(); node != nullptr; node = node->next()) {
            auto* entry = static_cast<ObjectEntry*>(node);
            if ((entry->flags & RND_ENTRY_HIDDEN) == 0 && entry->items.first(1) != nullptr) {
                ++drawable;
            }
        }
        return drawable == objects;
    }

    // The package of the variant (block or block_mixed) and its meshes in
    // the work folder, the viewport and the camera's view made, and frames
    // drawn until the objects (the ground and every box by default) and the
    // lights have their entries. The reads arrive through the asynchronous
    // reader, so each frame leaves it a moment; the bound is far beyond what
    // a loaded machine needs.
    void loadBlock(const char* variant = "block", int objects = 51, int lights = 2) {
        // The game's candidate capacities.
        rnd_system.setListCapacities(512, 16, 512, 512, 16, 512, 512, 16, 512);
        const std::string made = std::string(VARNOK_FIXTURE_DIR) + "/" + variant + "/";
        for (const char* name : {"block.rpk", "ground.msh", "red.msh", "green.msh", "glass.msh",
                                 "fonta.msh", "fontb.msh"}) {
            if (sys_file_exists((made + name).c_str()) != 0) {
                ASSERT_EQ(sys_file_copy((made + name).c_str(), name), 0) << name;
            }
        }
        block.setId(res_engine.idInPackage("block.rpk", 1));
        screen.setId(res_engine.idInPackage("block.rpk", 2));
        camera.setId(res_engine.idInPackage("block.rpk", 4));
        ASSERT_NE(block.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
        ASSERT_NE(screen.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
        rnd_system.activateViewport(screen, 0);
        target = rnd_system.findViewport(screen);
        ASSERT_NE(target, nullptr);
        RenderInstanceData* eye = res_acquire_render_instance(camera, ACQ_SELF, 0.0f);
        ASSERT_NE(eye, nullptr);
        ASSERT_NE(eye->renderType.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
        rnd_system.addCamera(screen, camera);
        ASSERT_EQ(rnd_system.activateCamera(screen, camera, nullptr, 0), 0);
        view = target->findView(camera);
        ASSERT_NE(view, nullptr);
        for (int n = 0; n < 10000 && !loaded(objects, lights); ++n) {
            drawFrame();
            rnd_test_wait_for_jobs();
            sys_sleep(1.0f);
        }
        ASSERT_TRUE(loaded(objects, lights));
        // Once more, with everything there from the start of the frame.
        drawFrame();
    }

    static std::size_t loggedDraws() { return rnd_test_log_lines("DrawIndexedPrimitive(").size(); }

    WorkFolder folder;
    ResourceRef block;
    ResourceRef screen;
    ResourceRef camera;
    RenderViewport* target = nullptr;
    CameraView* view = nullptr;
};

class CameraViewBlockOnGl : public CameraViewBlock {
protected:
    CameraViewBlockOnGl() : CameraViewBlock(true) {}

    D3dFrame drawAndRead() {
        D3dFrame image;
        drawFrame(&image);
        return image;
    }
    // The pixel a world point (render units) projects to, or false when it
    // lies outside the image.
    bool pixelOf(const Vector3& world, std::uint32_t* x, std::uint32_t* y) const {
        Vector3 device;
        view->project(&device, world);
        const float px = (device.x + 1.0f) * 0.5f * 320.0f;
        const float py = (1.0f - device.y) * 0.5f * 240.0f;
        if (!(px >= 0.0f && px < 320.0f && py >= 0.0f && py < 240.0f)) {
            return false;
        }
        *x = static_cast<std::uint32_t>(px);
        *y = static_cast<std::uint32_t>(py);
        return true;
    }
};

class CameraViewBlockOnRecord : public CameraViewBlock {
protected:
    CameraViewBlockOnRecord() : CameraViewBlock(false) {}
};

TEST_F(CameraViewBlockOnGl, TheLoadedBlockShowsLitBoxesAndDrawsTheSameOnceStill) {
    loadBlock();
    if (HasFatalFailure()) {
        return;
    }
    D3dFrame first = drawAndRead();
    ASSERT_EQ(first.width, 320u);
    for (int n = 0; n < 50; ++n) {
        SCOPED_TRACE(n);
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        ASSERT_TRUE(pixelOf(boxFront(n), &x, &y));
        const std::uint32_t colour = first.at(x, y);
        const int r = static_cast<int>((colour >> 16) & 0xFF);
        const int g = static_cast<int>((colour >> 8) & 0xFF);
        EXPECT_GT(isRed(n) ? r : g, 150) << std::hex << colour;
        EXPECT_LT(isRed(n) ? g : r, 100) << std::hex << colour;
        // Between four boxes: the background.
        const Vector3 between = {boxFront(n).x + 20.0f, boxFront(n).y + 20.0f, -600.0f};
        if (pixelOf(between, &x, &y)) {
            EXPECT_EQ(first.at(x, y) & 0xFFFFFFu, 0u) << x << ", " << y;
        }
    }
    // The ground below the boxes, lit blue.
    std::uint32_t gx = 0;
    std::uint32_t gy = 0;
    ASSERT_TRUE(pixelOf(Vector3{0.0f, -150.0f, -600.0f}, &gx, &gy));
    EXPECT_GT(first.at(gx, gy) & 0xFFu, 100u) << std::hex << first.at(gx, gy);

    for (int n = 0; n < 40; ++n) {
        drawFrame();
    }
    D3dFrame still = drawAndRead();
    ASSERT_EQ(still.pixels.size(), first.pixels.size());
    std::size_t differing = 0;
    for (std::size_t p = 0; p < first.pixels.size(); ++p) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((first.pixels[p] >> shift) & 0xFF) -
                          static_cast<int>((still.pixels[p] >> shift) & 0xFF);
            if (std::abs(d) > 2) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_LE(differing, first.pixels.size() / 200);
}

TEST_F(CameraViewBlockOnRecord, StillBoxesMergeIntoFewerDrawCalls) {
    loadBlock();
    if (HasFatalFailure()) {
        return;
    }
    drawFrame();
    // The ground and every box, one call each.
    EXPECT_EQ(loggedDraws(), 51u);
    for (int n = 0; n < 40; ++n) {
        drawFrame();
    }
    // Static now: each type's 25 boxes in one merged call, the ground alone.
    EXPECT_EQ(loggedDraws(), 3u);
}

TEST_F(CameraViewBlockOnRecord, FurtherTypesReachTheirListsAndLights) {
    // The ground, the boxes, two glass boxes and two texts; four lights.
    loadBlock("block_mixed", 55, 4);
    if (HasFatalFailure()) {
        return;
    }
    drawFrame();
    // The light without a kind is not handed over; the spot light goes as
    // one: directional, point and spot at 0, 1 and 2.
    std::vector<std::uint32_t> kinds;
    for (const D3dLight8& light : driver()->lights) {
        kinds.push_back(light.type);
    }
    EXPECT_EQ(kinds,
              (std::vector<std::uint32_t>{D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT}));
    std::vector<int> disabled;
    for (const SceneCall& call : driver()->named("disableLight")) {
        disabled.push_back(call.index);
    }
    EXPECT_EQ(disabled, (std::vector<int>{0, 1, 2}));
    // The glass boxes' translucent sections in the blended scene list, their
    // opaque ones with the boxes; the texts in the text list, drawing nothing
    // without a text.
    EXPECT_EQ(count(view->drawLists[3]), 2);
    EXPECT_EQ(count(view->drawLists[2]), 53);
    EXPECT_EQ(count(view->drawLists[4]) + count(view->drawLists[5]), 2);
    EXPECT_TRUE(driver()->named("drawTextNormalised").empty());
}

} // namespace
