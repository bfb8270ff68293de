/*
 * Checks how textures, render targets, the front buffer and cross-thread releases behave on the GL
 * device, by drawing screen-space rectangles and reading pixels back. The fixture's texture()
 * converts sixteen A8R8G8B8 words into a 4 x 4 texture of the wanted format, rectangle() draws in
 * a scene of its own, and frame() fetches the back buffer. A test binds a texture before
 * rectangle() and unbinds it before releasing it. Since beginScene also runs work queued for the
 * game thread, rectangle() can empty that queue as a side effect.
 */
#include "host/d3d8/GlDevice8.h"

#include "host/d3d8/d3d8_names.h"
#include "host/d3d8/d3d8_pixels.h"
#include "host/d3dx/d3dx_surface.h"
#include "tests/host/d3d8/D3dTestDevice.h"
#include "tests/host/d3d8/D3dTestDraw.h"

#include "host/d3d8/d3d8_work_queue.h"

#include <SDL.h>
#include <thread>

namespace {

// Positions are already in pixels, with rhw 1, so the vertices skip the transforms. The field
// order must match SCREEN_FVF.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u, v;
};
constexpr std::uint32_t SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int SIZE = 64;

class GlResourceTest : public D3dDeviceTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start(false, SIZE));
        // With lighting and the depth test off, vertex colour and texture alone decide a pixel and
        // later rectangles cover earlier ones. This is why tests here can clear just the colour
        // target.
        device->setRenderState(D3DRS_LIGHTING, 0);
        device->setRenderState(D3DRS_ZENABLE, 0);
    }

    // A screen-space rectangle (pixels, rows from the top) in the colour,
    // textured over its whole area.
    void rectangle(float x1, float y1, float x2, float y2, std::uint32_t colour) {
        // Pixel centres at integers: the edges lie half a pixel outside.
        x1 -= 0.5f;
        y1 -= 0.5f;
        x2 -= 0.5f;
        y2 -= 0.5f;
        // For rectangle(0, 0, 64, 16) the corners lie at y = -0.5 and 15.5, so rows 0 to 15 are
        // covered and row 16 is not. The texture coordinates run from 0 to 1 over the same area.
        std::vector<ScreenVertex> v = {
            {x1, y1, 0.5f, 1.0f, colour, 0, 0},
            {x2, y1, 0.5f, 1.0f, colour, 1, 0},
            {x1, y2, 0.5f, 1.0f, colour, 0, 1},
            {x2, y2, 0.5f, 1.0f, colour, 1, 1},
        };
        Direct3DVertexBuffer8* buffer = d3d_test_vertices(device, v, SCREEN_FVF);
        device->setVertexShader(SCREEN_FVF);
        device->setStreamSource(0, buffer, sizeof(ScreenVertex));
        // The scene is opened here, so callers must not already be inside one.
        device->beginScene();
        EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->endScene();
        // The stream lets go of the buffer before the test's reference is released.
        device->setStreamSource(0, nullptr, 0);
        buffer->release();
    }

    D3dFrame frame() {
        D3dFrame read;
        EXPECT_EQ(device->readBackBuffer(&read), D3D_OK);
        return read;
    }

    // A 4 x 4 texture of the format filled from the words.
    Direct3DTexture8* texture(D3dFormat format, const std::uint32_t* words) {
        Direct3DTexture8* made = nullptr;
        // A gtest ASSERT cannot be used in a function that returns a value, so failures are
        // recorded with EXPECT.
        EXPECT_EQ(device->createTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &made), D3D_OK);
        Direct3DSurface8* level = nullptr;
        made->getSurfaceLevel(0, &level);
        D3dRect rect = {0, 0, 4, 4};
        // The pitch of 16 bytes is four texels of four bytes. Source and destination are both 4 x
        // 4 and the filter is none, so texels are converted in place without scaling or blending.
        EXPECT_EQ(d3dx_load_surface_from_memory(level, nullptr, nullptr, words, D3DFMT_A8R8G8B8, 16,
                                                nullptr, &rect, D3DX_FILTER_NONE, 0),
                  D3D_OK);
        // Just the level's reference is dropped; the caller owns the returned texture and must
        // release it.
        level->release();
        return made;
    }
};

// Sixteen texels along lines between two colours of each 2 x 2 group, so a
// DXT block holds them within its endpoints.
const std::uint32_t texels[16] = {
    0xFFFF0000, 0xFFAA0055, 0xFF00FF00, 0xFF00AA55, 0xFF550000, 0xFF0000FF, 0x80FFFFFF, 0xFF808080,
    0xFF000000, 0xFFFFFFFF, 0xFF00FFFF, 0xFFFF00FF, 0xFF404040, 0x00000000, 0xFFFFFF00, 0xFF202020,
};

TEST_F(GlResourceTest, TexturesOfEachFormatDrawAsTheirDecodedTexels) {
    static const D3dFormat formats[] = {
        D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
        D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_DXT1,   D3DFMT_DXT3,
    };
    // The cast relies on the fixture having created a GlDevice8. The printed line tells a reader
    // of the test log whether DXT textures went to GL compressed or were decoded first.
    auto* gl = static_cast<GlDevice8*>(device);
    std::printf("GL S3TC textures: %s\n", gl->compressedTextures() ? "yes" : "no (decoded)");
    for (D3dFormat format : formats) {
        Direct3DTexture8* made = texture(format, texels);
        // What our decoder reads from the stored bytes, drawn with white.
        std::uint32_t decoded[16];
        D3dLockedRect locked{};
        ASSERT_EQ(made->lockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // The expected colours come from the stored bytes and not from the input words. What a
        // narrow format such as R5G6B5 loses on storing therefore does not count as a drawing
        // error.
        d3d_surface_read(format, static_cast<const std::uint8_t*>(locked.bits),
                         static_cast<std::uint32_t>(locked.pitch), 4, 4, decoded);
        made->unlockRect(0);
        device->setTexture(0, made);
        device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        rectangle(0, 0, SIZE, SIZE, 0xFFFFFFFFu);
        D3dFrame read = frame();
        for (int n = 0; n < 16; ++n) {
            // Each texel covers 64 / 4 = 16 pixels, and 8 more reaches its middle, away from its
            // neighbours. Texel 6, in column 2 of row 1, is read at (40, 24).
            std::uint32_t x = static_cast<std::uint32_t>(n % 4) * 16 + 8;
            std::uint32_t y = static_cast<std::uint32_t>(n / 4) * 16 + 8;
            // The back buffer has no alpha: the colour modulated is the texel's.
            EXPECT_COLOUR_NEAR(read.at(x, y), decoded[n] | 0xFF000000u, 1)
                << d3d_format_name(format) << " texel " << n;
        }
        device->setTexture(0, nullptr);
        made->release();
    }
}

TEST_F(GlResourceTest, ADrawIntoARenderTargetLandsRowsFromTheTopAndShowsUpright) {
    Direct3DTexture8* target = nullptr;
    ASSERT_EQ(device->createTexture(SIZE, SIZE, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target),
              D3D_OK);
    Direct3DSurface8* depth = nullptr;
    Direct3DSurface8* small = nullptr;
    ASSERT_EQ(device->createDepthStencilSurface(SIZE, SIZE, D3DFMT_D24X8, 0, &depth), D3D_OK);
    // One depth surface matches the target's 64 x 64 and the other is smaller, for the refused
    // call below.
    ASSERT_EQ(device->createDepthStencilSurface(32, 32, D3DFMT_D24X8, 0, &small), D3D_OK);
    Direct3DSurface8* level = nullptr;
    target->getSurfaceLevel(0, &level);
    Direct3DSurface8* back = nullptr;
    Direct3DSurface8* backDepth = nullptr;
    // The original pair is kept so that the back buffer can be restored later. Both getters hand
    // out references, which are released at the end.
    device->getRenderTarget(&back);
    device->getDepthStencilSurface(&backDepth);

    // A depth surface smaller than the colour target must be refused.
    EXPECT_EQ(device->setRenderTarget(level, small), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->setRenderTarget(level, depth), D3D_OK);
    D3dViewport8 viewport{};
    // Changing the render target resets the viewport to cover the whole new target.
    device->getViewport(&viewport);
    EXPECT_EQ(viewport.width, static_cast<std::uint32_t>(SIZE));
    device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    rectangle(0, 0, SIZE, 16, 0xFFFF0000u); // the top quarter red

    // Read back through a copy: row 0 is the top.
    Direct3DSurface8* copy = nullptr;
    ASSERT_EQ(device->createImageSurface(SIZE, SIZE, D3DFMT_A8R8G8B8, &copy), D3D_OK);
    // Null rectangles with a count of 0 copy the whole surface.
    ASSERT_EQ(device->copyRects(level, nullptr, 0, copy, nullptr), D3D_OK);
    D3dLockedRect locked{};
    ASSERT_EQ(copy->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* rows = static_cast<const std::uint32_t*>(locked.bits);
    // Row 5 lies in the red quarter and row 40 below it; a target stored bottom row first would
    // give black at row 5. Alpha is forced to 0xFF so that just the colour is compared. Indexing
    // by SIZE assumes rows without padding.
    EXPECT_EQ(rows[5 * SIZE + 5] | 0xFF000000u, 0xFFFF0000u);
    EXPECT_EQ(rows[40 * SIZE + 5] | 0xFF000000u, 0xFF000000u);
    copy->unlockRect();
    copy->release();

    // Drawn on the back buffer, the target shows upright.
    ASSERT_EQ(device->setRenderTarget(back, backDepth), D3D_OK);
    // The target is bound as a texture once it is no longer the render target, since it cannot be
    // drawn into and sampled at once.
    device->setTexture(0, target);
    // Blue appears nowhere in the target, so a rectangle that was not drawn cannot pass for its
    // red or black part.
    device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    rectangle(0, 0, SIZE, SIZE, 0xFFFFFFFFu);
    D3dFrame read = frame();
    EXPECT_EQ(read.at(10, 5), 0xFFFF0000u);
    // Rows 15 and 17 lie on either side of the edge at 16, which catches a shift of a row or two.
    // If the picture were upside down, row 60 would be red.
    EXPECT_EQ(read.at(10, 15), 0xFFFF0000u);
    EXPECT_EQ(read.at(10, 17), 0xFF000000u);
    EXPECT_EQ(read.at(10, 60), 0xFF000000u);
    device->setTexture(0, nullptr);

    for (Direct3DResource8* r :
         {static_cast<Direct3DResource8*>(level), static_cast<Direct3DResource8*>(back),
          static_cast<Direct3DResource8*>(backDepth), static_cast<Direct3DResource8*>(depth),
          static_cast<Direct3DResource8*>(small)}) {
        r->release();
    }
    target->release();
}

TEST_F(GlResourceTest, TheFrontBufferHoldsThePresentedFrameOverTheClientArea) {
    device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    rectangle(0, 0, 8, 8, 0xFFFF0000u);
    ASSERT_EQ(device->present(nullptr, nullptr, 0, nullptr), D3D_OK);
    // Drawing after the present does not reach the front buffer.
    device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // The front buffer is read as the whole screen, so the receiving surface takes the size of the
    // display mode and not of the window.
    D3dDisplayMode mode{};
    ASSERT_EQ(device->getDisplayMode(&mode), D3D_OK);
    Direct3DSurface8* screen = nullptr;
    ASSERT_EQ(device->createImageSurface(mode.width, mode.height, D3DFMT_A8R8G8B8, &screen),
              D3D_OK);
    ASSERT_EQ(device->getFrontBuffer(screen), D3D_OK);
    int left = 0;
    int top = 0;
    // The window's place on the desktop turns client pixels into screen pixels.
    SDL_GetWindowPosition(SDL_GL_GetCurrentWindow(), &left, &top);
    D3dLockedRect locked{};
    ASSERT_EQ(screen->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Takes desktop coordinates and assumes the locked rows are mode.width pixels long without
    // padding.
    auto at = [&](int x, int y) {
        return static_cast<const std::uint32_t*>(
            locked.bits)[static_cast<std::size_t>(y) * mode.width + static_cast<std::size_t>(x)];
    };
    // Client pixel (2, 2) is inside the 8 x 8 red corner and (20, 20) outside it. Blue at these
    // points would mean the later clear had reached the front buffer.
    EXPECT_EQ(at(left + 2, top + 2), 0xFFFF0000u);
    EXPECT_EQ(at(left + 20, top + 20), 0xFF00FF00u);
    EXPECT_EQ(at(left + SIZE - 1, top + SIZE - 1), 0xFF00FF00u);
    // The pixel right of the client area is checked just when it is on the screen; otherwise the
    // index would run on into the next row.
    if (left + SIZE < static_cast<int>(mode.width)) {
        EXPECT_EQ(at(left + SIZE, top + 2), 0xFF000000u);
    }
    screen->unlockRect();
    screen->release();
}

TEST_F(GlResourceTest, TexturesMadeAndFreedOnOtherThreadsReachTheGameThread) {
    Direct3DTexture8* made = nullptr;
    // Made, filled and released away from the game thread; the GL object is
    // made at the first draw and freed by the queued work.
    std::thread([&] { made = texture(D3DFMT_A8R8G8B8, texels); }).join();
    // The join above has finished the worker, so its write to the pointer is visible here.
    ASSERT_NE(made, nullptr);
    device->setTexture(0, made);
    rectangle(0, 0, SIZE, SIZE, 0xFFFFFFFFu);
    // Pixel (8, 8) is the middle of texel 0, which is opaque red.
    EXPECT_EQ(frame().at(8, 8), 0xFFFF0000u);
    // The device's binding is dropped first, so that the worker's release can be the last one.
    device->setTexture(0, nullptr);
    // Emptying the queue here makes the count below stand for the texture's release alone.
    d3d_run_game_thread_work();
    std::thread([made] { made->release(); }).join();
    // A GL context is current on one thread at a time, so a release elsewhere must leave the
    // deletion waiting for the game thread.
    EXPECT_EQ(d3d_game_thread_work_waiting(), 1);
    device->beginScene();
    // beginScene runs the waiting work before it returns.
    EXPECT_EQ(d3d_game_thread_work_waiting(), 0);
    device->endScene();
}

} // namespace
