/*
 * Checks how the driver creates textures and how it captures the display. Creation is judged by
 * the exact CreateTexture lines in the record log, including the second try after a refusal.
 * Captures are judged by their pixels, by the saved file's bytes and by the log, which also shows
 * that the temporary surface is released. The canned answers must be handed to make(), since
 * creating the device already uses some of them.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "render/d3d8/DeviceTexture.h"
#include "tests/render/RenderTestSupport.h"

#include <memory>

namespace {

using RenderTexturesTest = RndRecordDriverTest;

TEST_F(RenderTexturesTest, UsageAndPoolFollowTheFormatIndexAndTheFlags) {
    make();
    static const struct {
        int index;
        std::uint32_t flags;
        const char* created;
    } rows[] = {
        {9, 0, "CreateTexture(64, 32, 1, RENDERTARGET, A8R8G8B8, DEFAULT)"},
        {10, 0, "CreateTexture(64, 32, 1, DEPTHSTENCIL, D24X8, DEFAULT)"},
        {10, 1, "CreateTexture(64, 32, 1, DEPTHSTENCIL, D24X8, DEFAULT)"},
        {3, 1, "CreateTexture(64, 32, 1, 0, A8R8G8B8, DEFAULT)"},
        {3, 0, "CreateTexture(64, 32, 1, 0, A8R8G8B8, MANAGED)"},
        {0, 2, "CreateTexture(64, 32, 1, 0, R5G6B5, MANAGED)"},
        {6, 0, "CreateTexture(64, 32, 1, 0, DXT1, MANAGED)"},
    };
    for (const auto& row : rows) {
        d3d_record_log_clear();
        DeviceTexture* texture = driver->createTexture(64, 32, 1, row.flags, row.index);
        ASSERT_NE(texture, nullptr) << row.created;
        EXPECT_EQ(texture->format, row.index);
        EXPECT_EQ(d3d_record_log_lines(), std::vector<std::string>{row.created});
        delete texture;
    }
    // An index past the last row's range gives null instead of a texture.
    EXPECT_EQ(driver->createTexture(64, 32, 1, 0, 11), nullptr);
}

TEST_F(RenderTexturesTest, ARefusedTextureIsTriedOnceMoreAfterTheManagedOnesGo) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    // The step texture of creation takes the first answer.
    answers.createTextureResults = {D3D_OK, D3DERR_OUTOFVIDEOMEMORY, D3D_OK,
                                    D3DERR_OUTOFVIDEOMEMORY, D3DERR_OUTOFVIDEOMEMORY};
    make(answers);
    DeviceTexture* second = driver->createTexture(8, 8, 1, 0, 3);
    EXPECT_NE(second, nullptr);
    std::vector<std::string> expected = {
        "CreateTexture(8, 8, 1, 0, A8R8G8B8, MANAGED)",
        "ResourceManagerDiscardBytes(0)",
        "CreateTexture(8, 8, 1, 0, A8R8G8B8, MANAGED)",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);
    d3d_record_log_clear();
    EXPECT_EQ(driver->createTexture(8, 8, 1, 0, 3), nullptr);
    // The same three lines as before: after the second refusal the driver gives up and returns
    // null, without a third try.
    EXPECT_EQ(d3d_record_log_lines(), expected);
    delete second;
}

TEST_F(RenderTexturesTest, AScreenshotIsATopDownTgaOfTheDisplay) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    // A 640 x 480 desktop fixes the file size: 640 x 480 x 3 bytes + 18 of header = 921618.
    answers.desktop = {640, 480, 60, D3DFMT_X8R8G8B8};
    make(answers);
    ASSERT_EQ(driver->saveScreenshot("shot.tga"), 1);
    void* bytes = nullptr;
    int size = sys_file_read_all("shot.tga", &bytes);
    ASSERT_EQ(size, 921618);
    const auto* file = static_cast<const std::uint8_t*>(bytes);
    // Sizes are stored low byte first: 0x80, 2 is 640 and 0xE0, 1 is 480. Then come 24 bits a
    // pixel and 0x20, the flag for rows from the top down.
    const std::uint8_t header[18] = {0, 0, 2, 0,    0, 0,    0, 0,  0,
                                     0, 0, 0, 0x80, 2, 0xE0, 1, 24, 0x20};
    EXPECT_EQ(std::vector<std::uint8_t>(file, file + 18),
              std::vector<std::uint8_t>(header, header + 18));
    // The record backend's front buffer is opaque black.
    EXPECT_EQ(file[18], 0);
    EXPECT_EQ(file[921617], 0);
    sys_free(bytes);
    sys_file_delete("shot.tga");
    // The capture is gone again.
    EXPECT_EQ(rnd_test_log_lines("Surface#4.").back(), "Surface#4.Release()");

    // A path whose folder is absent fails with 0 and creates neither the file nor the folders.
    EXPECT_EQ(driver->saveScreenshot("missing/folder/shot.tga"), 0);
    EXPECT_EQ(sys_file_exists("missing/folder/shot.tga"), 0);
    EXPECT_EQ(sys_file_exists("missing"), 0);
}

TEST_F(RenderTexturesTest, TheCaptureIsTheDisplaysSizeInA8R8G8B8) {
    make();
    const auto* pixels = static_cast<const std::uint32_t*>(driver->captureFrontBuffer());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFF000000u);
    // The last pixel of the default 1024 x 768 display, which shows that the capture covers the
    // display and not just the driver's window.
    EXPECT_EQ(pixels[1024 * 768 - 1], 0xFF000000u);
    std::vector<std::string> expected = {
        "GetDisplayMode()",
        "CreateImageSurface(1024, 768, A8R8G8B8)",
        "GetFrontBuffer(Surface#4)",
        "GetDisplayMode()",
        "Surface#4.LockRect(null, 16)",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);
    // One capture at a time.
    EXPECT_EQ(driver->captureFrontBuffer(), nullptr);
    driver->releaseCapture();
    driver->releaseCapture();
    EXPECT_EQ(rnd_test_log_lines("Surface#4.Release()").size(), 1u);
}

} // namespace
