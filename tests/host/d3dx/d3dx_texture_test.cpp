// Textures from image files in memory, on the record backend's device.
#include "host/d3dx/d3dx_texture.h"

#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_pixels.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/d3dx/d3dx_surface.h"
#include "tests/fixtures/image_writers.h"
#include "tests/host/d3d8/D3dTestDevice.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Loads image files through the texture loader and reads the levels back as colour words. The load
// helper fixes the arguments that the tests do not vary, and texels undoes the surface format, so
// that expectations can be written in the fixture images' own colours. A texture that loads
// belongs to the test, which releases it before the variable is used again.
class D3dxTextureTest : public D3dDeviceTest {
protected:
    void SetUp() override {
        // The answers are set before the device starts, so that anything start asks of the record
        // backend already gets the defaults, whatever an earlier test had set.
        d3d_record_set_answers(d3d_record_default_answers());
        ASSERT_NO_FATAL_FAILURE(start(true, 64));
    }

    // The defaults describe the plainest load: one level, managed pool, no colour key and no image
    // information. Width and height are passed as D3DX_DEFAULT, so the file's own size is used.
    HRESULT load(const FixtureBytes& file, Direct3DTexture8** texture, D3dFormat format,
                 std::uint32_t levels = 1, std::uint32_t usage = 0, D3dPool pool = D3DPOOL_MANAGED,
                 std::uint32_t key = 0, D3dxImageInfo* info = nullptr) {
        return d3dx_create_texture_from_file_in_memory_ex(
            device, file.data(), file.size(), D3DX_DEFAULT, D3DX_DEFAULT, levels, usage, format,
            pool, 0x80004, D3DX_DEFAULT, key, info, nullptr, texture);
    }

    // Level n as words.
    std::vector<std::uint32_t> texels(Direct3DTexture8* texture, std::uint32_t level = 0) {
        Direct3DSurface8* surface = texture->level(level);
        D3dLockedRect locked{};
        EXPECT_EQ(surface->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<std::uint32_t> words(static_cast<std::size_t>(surface->width()) *
                                         surface->height());
        // The lock's pitch is handed on because rows may be wider in memory than their texels. The
        // words are copied out before the unlock, after which the locked pointer must not be used.
        d3d_surface_read(surface->format(), static_cast<const std::uint8_t*>(locked.bits),
                         static_cast<std::uint32_t>(locked.pitch), surface->width(),
                         surface->height(), words.data());
        surface->unlockRect();
        return words;
    }
};

TEST_F(D3dxTextureTest, OneLevelInTheFormatAskedWithTheFileTexels) {
    const FixtureImage image = fixture_test_image();
    const FixtureBytes png = fixture_png(image, FIXTURE_PNG_RGBA);
    Direct3DTexture8* texture = nullptr;
    D3dxImageInfo info = {};
    // Asking for the file's own layout means the alpha channel must come through unchanged too.
    ASSERT_EQ(load(png, &texture, D3DFMT_A8R8G8B8, 1, 0, D3DPOOL_MANAGED, 0, &info), D3D_OK);
    EXPECT_EQ(texture->getLevelCount(), 1u);
    EXPECT_EQ(texture->format(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(texels(texture), image.pixels);
    EXPECT_EQ(info.width, 5u);
    EXPECT_EQ(info.height, 3u);
    EXPECT_EQ(info.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.imageFileFormat, D3DXIFF_PNG);
    texture->release();

    // Another format: the texels converted; none asked: the file's.
    ASSERT_EQ(load(png, &texture, D3DFMT_X8R8G8B8), D3D_OK);
    EXPECT_EQ(texture->format(), D3DFMT_X8R8G8B8);
    // The X format has no alpha, so its texels read back as opaque and are compared with the
    // opaque copy of the image.
    EXPECT_EQ(texels(texture), fixture_opaque(image).pixels);
    texture->release();
    // A 24-bit file has no alpha and no matching 24-bit texture here: the loader settles on the
    // 32-bit format without alpha.
    ASSERT_EQ(load(fixture_bmp(image, 24, false), &texture, D3DFMT_UNKNOWN), D3D_OK);
    EXPECT_EQ(texture->format(), D3DFMT_X8R8G8B8);
    texture->release();
}

TEST_F(D3dxTextureTest, EveryFormatGivesOneLevelOfTheSameTexels) {
    for (const FixtureImageFile& file : fixture_image_files()) {
        Direct3DTexture8* texture = nullptr;
        ASSERT_EQ(load(file.bytes, &texture, D3DFMT_A8R8G8B8), D3D_OK) << file.name;
        EXPECT_EQ(texture->getLevelCount(), 1u) << file.name;
        EXPECT_EQ(texture->format(), D3DFMT_A8R8G8B8) << file.name;
        std::vector<std::uint32_t> read = texels(texture);
        // Fatal on purpose, since the loop below indexes both lists with one counter.
        ASSERT_EQ(read.size(), file.expected.pixels.size()) << file.name;
        for (std::size_t n = 0; n < read.size(); ++n) {
            // Channels are compared one byte at a time. Taken as whole words, a difference of one
            // step in red would count as 65536 and no small tolerance could express it.
            for (int shift = 0; shift < 32; shift += 8) {
                int d = static_cast<int>(read[n] >> shift & 0xFF) -
                        static_cast<int>(file.expected.pixels[n] >> shift & 0xFF);
                EXPECT_LE(std::abs(d), file.tolerance) << file.name << ", pixel " << n;
            }
        }
        texture->release();
    }
}

TEST_F(D3dxTextureTest, WholeChainsColourKeysAndRenderTargets) {
    // Levels by default: a 4 x 2 image gives 4 x 2, 2 x 1 and 1 x 1, each an
    // average of the level before.
    FixtureImage image = {4,
                          2,
                          {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u,
                           0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    Direct3DTexture8* texture = nullptr;
    ASSERT_EQ(load(fixture_png(image, FIXTURE_PNG_RGB), &texture, D3DFMT_A8R8G8B8, D3DX_DEFAULT),
              D3D_OK);
    ASSERT_EQ(texture->getLevelCount(), 3u);
    // The left half is black and the right half white, so each 2 by 2 block has one colour and
    // level 1 is still pure.
    EXPECT_EQ(texels(texture, 1), (std::vector<std::uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
    // Black and white average to 127.5, which is rounded up to 0x80. Alpha is FF in both and stays
    // FF.
    EXPECT_EQ(texels(texture, 2), (std::vector<std::uint32_t>{0xFF808080u}));
    texture->release();

    // The key's pixels become transparent black.
    ASSERT_EQ(load(fixture_png(image, FIXTURE_PNG_RGB), &texture, D3DFMT_A8R8G8B8, 1, 0,
                   D3DPOOL_MANAGED, 0xFFFFFFFFu),
              D3D_OK);
    EXPECT_EQ(texels(texture)[2], 0u);
    EXPECT_EQ(texels(texture)[0], 0xFF000000u);
    texture->release();

    // A render target is filled through an image surface.
    d3d_record_log_clear();
    ASSERT_EQ(load(fixture_png(image, FIXTURE_PNG_RGB), &texture, D3DFMT_A8R8G8B8, 1,
                   D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT),
              D3D_OK);
    std::vector<std::string> lines = d3d_record_log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CreateImageSurface(4, 2, A8R8G8B8)"),
              lines.end());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        // Finding the text at position 0 is a test for the start of the line. The call's arguments
        // are left open.
        return line.rfind("CopyRects(", 0) == 0;
    }));
    texture->release();
}

TEST_F(D3dxTextureTest, RefusalsLeaveNoTexture) {
    const FixtureBytes png = fixture_png(fixture_test_image(), FIXTURE_PNG_RGB);
    // Starts as a non-null pointer that is never followed, so the null checks below prove that the
    // loader itself cleared it.
    Direct3DTexture8* texture = reinterpret_cast<Direct3DTexture8*>(&texture);
    // Wider than the device's largest texture (2048).
    EXPECT_EQ(
        load(fixture_png(fixture_test_image(2049, 1), FIXTURE_PNG_RGB), &texture, D3DFMT_A8R8G8B8),
        D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    // The first half keeps the PNG signature but loses the end of the data, so the refusal has to
    // come from decoding and not from failing to recognise the format.
    FixtureBytes cut(png.begin(), png.begin() + png.size() / 2);
    EXPECT_EQ(load(cut, &texture, D3DFMT_A8R8G8B8), D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    // A missing device or an empty file is a wrong call, reported differently from file contents
    // that cannot be used.
    EXPECT_EQ(d3dx_create_texture_from_file_in_memory_ex(nullptr, png.data(), png.size(), 0, 0, 1,
                                                         0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 0,
                                                         0, nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(d3dx_create_texture_from_file_in_memory_ex(device, png.data(), 0, 0, 0, 1, 0,
                                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 0, 0,
                                                         nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL);
    // The device's own refusal.
    EXPECT_EQ(load(png, &texture, D3DFMT_A8R8G8B8, 9), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

} // namespace
