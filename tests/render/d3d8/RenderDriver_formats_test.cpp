/*
 * Creates a driver against scripted Direct3D answers and checks which back buffer, depth and
 * texture formats it settles on. A case starts from the default answers, overrides the format
 * lists it is about, installs them and creates the device, mostly through with_device, whose
 * callback then reads what the driver chose. The answers and the record log are reached through
 * free functions rather than through the driver, so the answers have to be installed first and the
 * log read before the next case clears it.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/d3d8_names.h"
#include "platform/sys_message_pump.h"
#include "tests/render/RenderTestSupport.h"

namespace {

const std::vector<D3dFormat> all_targets = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                            D3DFMT_X1R5G5B5};

// Makes a device with the answers and hands the driver to check; the window
// goes afterwards (a process has room for 8).
template <typename Check>
void with_device(const D3dRecordAnswers& answers, int bits, bool windowed, Check check) {
    // The answers must be in place before the driver exists, because its mode table is filled from
    // them without createDevice being called.
    rnd_test_use_record(answers);
    RenderDriver driver;
    // Drops what construction logged, so the log holds createDevice's own calls. The depth test
    // compares a complete list and depends on this.
    d3d_record_log_clear();
    // The result is handed on rather than asserted, so that a check can also expect a failed
    // creation.
    bool made = driver.createDevice(640, 480, bits, windowed);
    check(driver, made);
    // A fatal assertion inside the check returns from the lambda alone, so the window is still
    // destroyed here. The driver itself outlives its window until the end of this function.
    win32_destroy_window(driver.window());
}

// In a window the requested depth has no say: 32 bits asked for on an R5G6B5 desktop gives an
// R5G6B5 back buffer and 16 bits per pixel.
TEST(RenderDriverFormats, WindowedBitsFollowTheDesktop) {
    static const struct {
        D3dFormat desktop;
        int requested;
        int bits;
    } rows[] = {
        {D3DFMT_R5G6B5, 32, 16},
        {D3DFMT_X1R5G5B5, 32, 16},
        {D3DFMT_A8R8G8B8, 16, 32},
        {D3DFMT_X8R8G8B8, 16, 32},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.desktop.format = row.desktop;
        // Lists all four candidates, so the desktop's format is the one thing that differs between
        // rows.
        answers.deviceTypeFormats = all_targets;
        with_device(answers, row.requested, true, [&](RenderDriver& driver, bool made) {
            EXPECT_TRUE(made) << d3d_format_text(row.desktop);
            EXPECT_EQ(driver.presentParameters().backBufferFormat, row.desktop);
            EXPECT_EQ(driver.bitsPerPixel(), row.bits) << d3d_format_text(row.desktop);
        });
    }
}

// The driver's own preference decides, not the order of the list: asked for 32 bits with X8R8G8B8,
// A8R8G8B8 and R5G6B5 on offer, it takes A8R8G8B8, the second entry. With no target of the
// requested depth it falls back to the other depth, and bitsPerPixel follows the format taken: 16
// requested with two 32-bit targets gives X8R8G8B8 and 32.
TEST(RenderDriverFormats, FullScreenTakesTheFirstRenderTargetOfItsDepth) {
    static const struct {
        int requested;
        std::vector<D3dFormat> targets;
        D3dFormat chosen;
        int bits;
    } rows[] = {
        {16, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}, D3DFMT_R5G6B5, 16},
        {16, {D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}, D3DFMT_X1R5G5B5, 16},
        {16, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}, D3DFMT_X8R8G8B8, 32},
        {32, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}, D3DFMT_A8R8G8B8, 32},
        {32, {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}, D3DFMT_X8R8G8B8, 32},
        {32, {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}, D3DFMT_R5G6B5, 16},
        {32, {D3DFMT_X1R5G5B5}, D3DFMT_X1R5G5B5, 16},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.renderTargetFormats = row.targets;
        answers.deviceTypeFormats = all_targets;
        with_device(answers, row.requested, false, [&](RenderDriver& driver, bool made) {
            EXPECT_TRUE(made) << d3d_format_text(row.chosen);
            EXPECT_EQ(driver.presentParameters().backBufferFormat, row.chosen)
                << row.requested << " " << d3d_format_text(row.chosen);
            EXPECT_EQ(driver.bitsPerPixel(), row.bits);
        });
    }
}

TEST(RenderDriverFormats, DepthCandidatesInOrderAndNoneMeansAFailedCreation) {
    static const struct {
        int requested;
        D3dFormat backBuffer;
        D3dFormat adapterFormat; // an alpha back buffer is tested as its X form
        std::vector<D3dFormat> order;
    } rows[] = {
        {32,
         D3DFMT_A8R8G8B8,
         D3DFMT_X8R8G8B8,
         {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24X8, D3DFMT_D16_LOCKABLE, D3DFMT_D16,
          D3DFMT_D15S1}},
        {16,
         D3DFMT_R5G6B5,
         D3DFMT_R5G6B5,
         {D3DFMT_D16_LOCKABLE, D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8,
          D3DFMT_D24X4S4}},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.renderTargetFormats = all_targets;
        answers.deviceTypeFormats = all_targets;
        // With no depth format accepted the driver has to try every candidate, which puts its
        // whole order of preference into the log.
        answers.depthFormats = {};
        // Capture starts before creation because the boxes are written during it, and it is
        // collected only after with_device has returned.
        testing::internal::CaptureStderr();
        with_device(answers, row.requested, false, [&](RenderDriver& driver, bool made) {
            EXPECT_FALSE(made);
            EXPECT_EQ(driver.presentParameters().autoDepthStencilFormat, D3DFMT_UNKNOWN);
            std::vector<std::string> expected;
            for (D3dFormat format : row.order) {
                expected.push_back("CheckDeviceFormat(0, HAL, " +
                                   d3d_format_text(row.adapterFormat) + ", DEPTHSTENCIL, " +
                                   d3d_resource_type_text(D3DRTYPE_SURFACE) + ", " +
                                   d3d_format_text(format) + ")");
            }
            std::vector<std::string> depthChecks;
            // CheckDeviceFormat may be logged for other usages too, so only the depth-stencil
            // lines are kept before the order is compared.
            for (const std::string& line : rnd_test_log_lines("CheckDeviceFormat(")) {
                if (line.find("DEPTHSTENCIL") != std::string::npos) {
                    depthChecks.push_back(line);
                }
            }
            EXPECT_EQ(depthChecks, expected);
        });
        std::vector<std::string> boxes =
            rnd_test_split_lines(testing::internal::GetCapturedStderr());
        // Guards the access to boxes[0], and being outside the lambda it ends the whole test.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].rfind("Varnok: ", 0), 0u);
    }
}

TEST(RenderDriverFormats, TheFirstPassingDepthFormatIsTaken) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    // D16 is listed first and 16 bits are requested, so neither the list nor the request could
    // lead to D24X8. It wins as the fourth candidate of the 32-bit order, after D32, D24S8 and
    // D24X4S4 are refused.
    answers.depthFormats = {D3DFMT_D16, D3DFMT_D24X8};
    with_device(answers, 16, true, [](RenderDriver& driver, bool made) {
        EXPECT_TRUE(made);
        // The desktop is 32-bit, so the 32-bit order: D24X8 before D16.
        EXPECT_EQ(driver.presentParameters().autoDepthStencilFormat, D3DFMT_D24X8);
    });
}

// An entry falls back when its first choice is not offered: entry 0 is R5G6B5 in the first row but
// X8R8G8B8 when only 32-bit formats exist. Entries 6 and 7 take DXT1 and DXT3 if offered and
// otherwise equal entries 0 and 1. Entry 8 stays A8R8G8B8 and the last stays D24X8 even in rows
// whose texture list lacks them.
TEST(RenderDriverFormats, TextureTableFromTheProbe) {
    static const struct {
        const char* what;
        std::vector<D3dFormat> textures;
        D3dFormat table[RND_TEXTURE_FORMAT_COUNT];
    } rows[] = {
        {"the 16- and 32-bit RGB formats",
         {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
          D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4},
         {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
          D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
          D3DFMT_D24X8}},
        {"32-bit only, compressed",
         {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT3},
         {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
          D3DFMT_A8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
          D3DFMT_D24X8}},
        {"packed 24-bit and one alpha 16-bit",
         {D3DFMT_R8G8B8, D3DFMT_A1R5G5B5},
         {D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5,
          D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5,
          D3DFMT_D24X8}},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.textureFormats = row.textures;
        with_device(answers, 16, true, [&](RenderDriver& driver, bool made) {
            EXPECT_TRUE(made) << row.what;
            for (int n = 0; n < RND_TEXTURE_FORMAT_COUNT; ++n) {
                // Compared as text so that a mismatch prints format names instead of numbers.
                EXPECT_EQ(d3d_format_text(driver.textureFormat(n)), d3d_format_text(row.table[n]))
                    << row.what << ", entry " << n;
            }
        });
    }
}

TEST(RenderDriverFormats, NoTextureFormatsShowTheFourBoxesAndEndTheGame) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    answers.textureFormats = {};
    rnd_test_use_record(answers);
    RenderDriver driver;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(driver.createDevice(640, 480, 16, true));
    std::vector<std::string> boxes = rnd_test_split_lines(testing::internal::GetCapturedStderr());
    std::vector<std::string> expected = {
        "Error: No 16bit format found",
        "Error: No 32bit format found",
        "Error: No 16bit format with alpha found",
        "Error: No 32bit format with alpha found",
    };
    // The whole list is compared, so creation may add no further box after these four.
    EXPECT_EQ(boxes, expected);
    EXPECT_TRUE(driver.failureReported());
    EXPECT_EQ(driver.device(), nullptr);
    // The probe was the device's last use: no viewport, no capabilities.
    EXPECT_TRUE(rnd_test_log_lines("SetViewport(").empty());
    // The log is not cleared after construction here, so the absence covers the constructor's
    // calls as well.
    EXPECT_TRUE(rnd_test_log_lines("GetDeviceCaps(").empty());
    EXPECT_EQ(sys_pump_messages(), 1);
}

} // namespace
