/*
 * Copies texels into Direct3D 8 surfaces from plain memory and from other surfaces, and checks the
 * result as 32-bit colour words whatever the surface's own format. Each test makes image surfaces
 * on the fixture's device, loads them through the function under test, and reads them back with
 * the shared pixel reader. The refused cases cover filters, pitches, rectangles and targets that
 * the loader does not accept.
 */
#include "host/d3dx/d3dx_surface.h"

#include "host/d3d8/Direct3DSurface8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_pixels.h"
#include "tests/host/d3d8/D3dTestDevice.h"

namespace {

class D3dxSurfaceTest : public D3dDeviceTest {
protected:
    // A fatal failure inside start only leaves start itself. The wrapper makes SetUp stop as well,
    // so that no test body runs on a device that was not made.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(true, 64)); }

    // The caller owns the surface and must release it. The check is non-fatal because gtest's
    // fatal ones need a function that returns void.
    Direct3DSurface8* image(D3dFormat format, std::uint32_t width, std::uint32_t height) {
        Direct3DSurface8* surface = nullptr;
        EXPECT_EQ(device->createImageSurface(width, height, format, &surface), D3D_OK);
        return surface;
    }

    // Decodes row by row with the surface's pitch, then packs the words without padding, so texel
    // (x, y) is at y * width + x.
    std::vector<std::uint32_t> words(Direct3DSurface8* surface) {
        std::vector<std::uint32_t> out(surface->width() * surface->height());
        d3d_surface_read(surface->format(), surface->bytes(), surface->pitch(), surface->width(),
                         surface->height(), out.data());
        return out;
    }
};

TEST_F(D3dxSurfaceTest, MemoryIntoARectangleWithTheColourKey) {
    Direct3DSurface8* target = image(D3DFMT_A8R8G8B8, 4, 2);
    const std::uint32_t source[6] = {0xFF000000, 0xFF102030, 0x00000000,
                                     0xFF000000, 0x80FFFFFF, 0xFF0000FF};
    D3dRect from = {0, 0, 3, 2};
    // Right and bottom are exclusive: columns 1 to 3 and both rows, 3 by 2 like the source
    // rectangle, so nothing needs scaling.
    D3dRect into = {1, 0, 4, 2};
    // The pitch of 12 is three texels of four bytes. The key is compared with alpha included, so
    // it is given as opaque black.
    ASSERT_EQ(d3dx_load_surface_from_memory(target, nullptr, &into, source, D3DFMT_A8R8G8B8, 12,
                                            nullptr, &from, D3DX_FILTER_NONE, 0xFF000000u),
              D3D_OK);
    // Column 0 lies outside the rectangle and keeps its zeros. Both opaque blacks match the key
    // and become 0, and 0x80FFFFFF passes with its alpha intact.
    std::vector<std::uint32_t> expected = {0, 0, 0xFF102030, 0, 0, 0, 0x80FFFFFF, 0xFF0000FF};
    EXPECT_EQ(words(target), expected);
    // Without a key black stays black.
    ASSERT_EQ(d3dx_load_surface_from_memory(target, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 12,
                                            nullptr, &from, D3DX_FILTER_NONE, 0),
              D3D_OK);
    EXPECT_EQ(words(target)[0], 0xFF000000u);
    // Past the source the target is transparent black.
    EXPECT_EQ(words(target)[3], 0u);

    static const struct {
        const char* what;
        D3dRect from;
        std::uint32_t pitch;
        std::uint32_t filter;
    } refused[] = {
        {"a filter", {0, 0, 3, 2}, 12, D3DX_DEFAULT},
        {"a pitch short of the rectangle", {0, 0, 3, 2}, 8, D3DX_FILTER_NONE},
        {"an empty rectangle", {1, 0, 1, 2}, 12, D3DX_FILTER_NONE},
    };
    // Each row spoils one argument of a call that is otherwise accepted. Three texels need 12
    // bytes, so a pitch of 8 is short, and left 1 with right 1 spans no columns.
    for (const auto& row : refused) {
        EXPECT_EQ(d3dx_load_surface_from_memory(target, nullptr, nullptr, source, D3DFMT_A8R8G8B8,
                                                row.pitch, nullptr, &row.from, row.filter, 0),
                  D3DERR_INVALIDCALL)
            << row.what;
    }
    // Right edge 5 passes the surface's width of 4. The rectangle is refused and not clipped.
    D3dRect outside = {2, 0, 5, 2};
    EXPECT_EQ(d3dx_load_surface_from_memory(target, nullptr, &outside, source, D3DFMT_A8R8G8B8, 12,
                                            nullptr, &from, D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    target->release();
}

TEST_F(D3dxSurfaceTest, SurfaceToSurfaceAcrossFormatsAndIntoDxt) {
    Direct3DSurface8* source = image(D3DFMT_R5G6B5, 4, 4);
    // Pure red and pure blue survive both conversions exactly. Their channels are all zeros or all
    // ones, which 5 and 6 bits can hold, and one DXT1 block stores two such endpoint colours, so
    // the final comparison needs no tolerance.
    const std::uint32_t red[16] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                                   0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                                   0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF,
                                   0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    D3dRect whole = {0, 0, 4, 4};
    ASSERT_EQ(d3dx_load_surface_from_memory(source, nullptr, nullptr, red, D3DFMT_A8R8G8B8, 16,
                                            nullptr, &whole, D3DX_FILTER_NONE, 0),
              D3D_OK);
    Direct3DSurface8* dxt = image(D3DFMT_DXT1, 4, 4);
    ASSERT_EQ(d3dx_load_surface_from_surface(dxt, nullptr, nullptr, source, nullptr, nullptr,
                                             D3DX_FILTER_NONE, 0),
              D3D_OK);
    EXPECT_EQ(words(dxt), std::vector<std::uint32_t>(red, red + 16));
    // Render targets are not written through locks.
    Direct3DTexture8* target = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target),
              D3D_OK);
    EXPECT_EQ(d3dx_load_surface_from_surface(target->level(0), nullptr, nullptr, source, nullptr,
                                             nullptr, D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    // A surface cannot be its own source, even when both rectangles are the whole surface.
    EXPECT_EQ(d3dx_load_surface_from_surface(source, nullptr, nullptr, source, nullptr, nullptr,
                                             D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    target->release();
    dxt->release();
    source->release();
}

} // namespace
