/*
 * Checks the rules for buffers, textures, surfaces, render targets and draws on a device whose
 * calls are logged. Resources are made through the device, used within and beyond their limits,
 * and released by the test that made them. Refused calls matter as much as accepted ones: they
 * must return D3DERR_INVALIDCALL and leave output pointers and later calls undisturbed. The buffer
 * test also compares the whole log, so the order of its calls is part of what it expects.
 */
#include "host/d3d8/Direct3DDevice8.h"

#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/host/d3d8/D3dTestDevice.h"

namespace {

class RecordResourceTest : public D3dDeviceTest {
protected:
    // The log comparison below begins with the first create call, so start() has to leave no lines
    // of its own behind.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(true, 64)); }
};

TEST_F(RecordResourceTest, BufferLocksStayInsideAndOneAtATime) {
    Direct3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device->createVertexBuffer(120, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer), D3D_OK);
    std::uint8_t* data = nullptr;
    // 100 + 21 is 121, one byte past the 120 of the buffer. The pointer must stay null after the
    // refusal.
    EXPECT_EQ(buffer->lock(100, 21, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps round to 16, which would look as if it lay inside the
    // buffer. The range check must therefore not rely on the plain sum.
    EXPECT_EQ(buffer->lock(0xFFFFFFF0u, 0x20, &data, 0), D3DERR_INVALIDCALL);
    std::uint32_t before = buffer->changes();
    // A size of 0 is accepted, and the offset still moves the pointer. The count of changes is
    // taken before this lock, so it must differ once the lock has been undone.
    ASSERT_EQ(buffer->lock(100, 0, &data, 0), D3D_OK);
    EXPECT_EQ(data, buffer->bytes() + 100);
    // The first lock is still held, so even a range that would be valid is refused.
    EXPECT_EQ(buffer->lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->unlock(), D3D_OK);
    EXPECT_NE(buffer->changes(), before);
    EXPECT_EQ(buffer->unlock(), D3DERR_INVALIDCALL);
    buffer->release();

    Direct3DVertexBuffer8* refused = nullptr;
    // D3DFVF_XYZ is three floats, 12 bytes, so 8 bytes cannot hold a vertex.
    EXPECT_EQ(device->createVertexBuffer(8, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &refused),
              D3DERR_INVALIDCALL); // not one vertex
    EXPECT_EQ(device->createVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &refused), D3DERR_INVALIDCALL);
    // Refused calls appear in the log just like accepted ones, with offsets and sizes as unsigned
    // decimals: 0xFFFFFFF0 becomes 4294967280. The number after the # names the buffer.
    std::vector<std::string> expected = {
        "CreateVertexBuffer(120, 0, XYZ, MANAGED)",
        "VertexBuffer#1.Lock(100, 21, 0)",
        "VertexBuffer#1.Lock(4294967280, 32, 0)",
        "VertexBuffer#1.Lock(100, 0, 0)",
        "VertexBuffer#1.Lock(0, 0, 0)",
        "VertexBuffer#1.Unlock()",
        "VertexBuffer#1.Unlock()",
        "VertexBuffer#1.Release()",
        "CreateVertexBuffer(8, 0, XYZ, MANAGED)",
        "CreateVertexBuffer(0, 0, 0, MANAGED)",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);
}

TEST_F(RecordResourceTest, TextureLevelsAndTheirPitches) {
    // Pitches for a width of 10: 10 x 4 = 40 and 10 x 2 = 20 bytes for the plain formats. The DXT
    // formats store blocks of 4 x 4 texels, so 10 texels need 3 blocks: 3 x 8 = 24 bytes for DXT1
    // and 3 x 16 = 48 for DXT3.
    static const struct {
        D3dFormat format;
        std::uint32_t width;
        std::int32_t pitch;
        std::uint32_t levels;
    } rows[] = {
        {D3DFMT_A8R8G8B8, 10, 40, 4},
        {D3DFMT_R5G6B5, 10, 20, 4},
        {D3DFMT_DXT1, 10, 24, 4},
        {D3DFMT_DXT3, 10, 48, 4},
    };
    for (const auto& row : rows) {
        Direct3DTexture8* texture = nullptr;
        // A level count of 0 asks for the full chain. 10 x 8 halves to 5 x 4, 2 x 2 and 1 x 1,
        // rounding down and stopping at 1, which gives four levels with 3 as the last.
        ASSERT_EQ(device->createTexture(row.width, 8, 0, 0, row.format, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        EXPECT_EQ(texture->getLevelCount(), row.levels);
        D3dSurfaceDesc desc{};
        ASSERT_EQ(texture->getLevelDesc(3, &desc), D3D_OK);
        EXPECT_EQ(desc.width, 1u);
        EXPECT_EQ(desc.height, 1u);
        D3dLockedRect locked{};
        ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.pitch, row.pitch);
        // A level can be locked once at a time; level 4 below is refused because the chain ends at
        // 3.
        EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
        texture->unlockRect(0);
        EXPECT_EQ(texture->lockRect(4, &locked, nullptr, 0), D3DERR_INVALIDCALL);
        texture->release();
    }
    Direct3DTexture8* target = nullptr;
    // A render target is made in the default pool and its pixels cannot be locked. The same
    // request in the managed pool is refused further down.
    ASSERT_EQ(device->createTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target),
              D3D_OK);
    D3dLockedRect locked{};
    EXPECT_EQ(target->lockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    target->release();
    Direct3DTexture8* refused = nullptr;
    EXPECT_EQ(device->createTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_MANAGED, &refused),
              D3DERR_INVALIDCALL);
    // 8 x 8 has levels of 8, 4, 2 and 1, so a fifth does not exist.
    EXPECT_EQ(device->createTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &refused),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->createTexture(4096, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &refused),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(RecordResourceTest, CopyRectsBetweenSurfacesOfOneFormat) {
    Direct3DSurface8* from = nullptr;
    Direct3DSurface8* to = nullptr;
    Direct3DSurface8* other = nullptr;
    ASSERT_EQ(device->createImageSurface(8, 8, D3DFMT_A8R8G8B8, &from), D3D_OK);
    ASSERT_EQ(device->createImageSurface(8, 8, D3DFMT_A8R8G8B8, &to), D3D_OK);
    ASSERT_EQ(device->createImageSurface(8, 8, D3DFMT_R5G6B5, &other), D3D_OK);
    // Source pixels hold their own index, so a copied value tells where it came from. The indexing
    // takes rows of 8 pixels with no padding between them.
    auto* pixels = reinterpret_cast<std::uint32_t*>(from->bytes());
    for (int n = 0; n < 64; ++n) {
        pixels[n] = static_cast<std::uint32_t>(n);
    }
    // Right and bottom are exclusive: this is the 2 x 2 block from (1, 2) to (2, 3). Placed at (5,
    // 6), its first pixel brings 17 and its last, at (6, 7), brings 26.
    D3dRect rect = {1, 2, 3, 4};
    D3dPoint point = {5, 6};
    ASSERT_EQ(device->copyRects(from, &rect, 1, to, &point), D3D_OK);
    const auto* copied = reinterpret_cast<const std::uint32_t*>(to->bytes());
    EXPECT_EQ(copied[6 * 8 + 5], 2u * 8 + 1);
    EXPECT_EQ(copied[7 * 8 + 6], 3u * 8 + 2);
    // The neighbour to the left was not copied to and still has the 0 of a new surface.
    EXPECT_EQ(copied[6 * 8 + 4], 0u);
    // 7 + 2 is 9, past the width of 8. The copy is refused, not cut to fit.
    D3dPoint past = {7, 6};
    EXPECT_EQ(device->copyRects(from, &rect, 1, to, &past), D3DERR_INVALIDCALL);
    // Refused in turn: two different formats, a surface copied onto itself, and a count of one
    // rectangle without a rectangle.
    EXPECT_EQ(device->copyRects(from, nullptr, 0, other, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->copyRects(from, nullptr, 0, from, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->copyRects(from, nullptr, 1, to, nullptr), D3DERR_INVALIDCALL);
    for (Direct3DSurface8* s : {from, to, other}) {
        s->release();
    }
}

TEST_F(RecordResourceTest, RenderTargetsAndDrawsAreChecked) {
    Direct3DTexture8* target = nullptr;
    ASSERT_EQ(device->createTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target),
              D3D_OK);
    Direct3DSurface8* small = nullptr;
    ASSERT_EQ(device->createDepthStencilSurface(16, 16, D3DFMT_D24X8, 0, &small), D3D_OK);
    // The depth surface, 16 x 16, is smaller than the 32 x 32 target, so the pair cannot be bound.
    EXPECT_EQ(device->setRenderTarget(target->level(0), small), D3DERR_INVALIDCALL);
    Direct3DSurface8* image = nullptr;
    ASSERT_EQ(device->createImageSurface(32, 32, D3DFMT_A8R8G8B8, &image), D3D_OK);
    // An image surface is plain memory without render target usage.
    EXPECT_EQ(device->setRenderTarget(image, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->setRenderTarget(target->level(0), nullptr), D3D_OK);
    // Without depth a depth clear is refused; the viewport is the target.
    EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    D3dViewport8 viewport{};
    device->getViewport(&viewport);
    EXPECT_EQ(viewport.width, 32u);
    // The device holds what is bound: the texture lives on past its release.
    target->release();
    Direct3DSurface8* bound = nullptr;
    ASSERT_EQ(device->getRenderTarget(&bound), D3D_OK);
    EXPECT_EQ(bound->width(), 32u);
    // getRenderTarget hands out a reference of its own, which the caller must give back.
    bound->release();

    Direct3DVertexBuffer8* buffer = nullptr;
    // 36 bytes are exactly three vertices of 12, one triangle. Starting at vertex 1 would need
    // vertex 3, which lies past the end.
    ASSERT_EQ(device->createVertexBuffer(36, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer), D3D_OK);
    EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL); // no scene
    device->beginScene();
    EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL); // no stream
    device->setVertexShader(D3DFVF_XYZ);
    device->setStreamSource(0, buffer, 12);
    EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->drawPrimitive(7, 0, 1), D3DERR_INVALIDCALL);
    // No index buffer has been set, so an indexed draw is refused though the stream is good.
    EXPECT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    device->endScene();
    // Unbinding first makes the device give up its hold on the buffer before the test releases it.
    device->setStreamSource(0, nullptr, 0);
    buffer->release();
    small->release();
    image->release();
}

} // namespace
