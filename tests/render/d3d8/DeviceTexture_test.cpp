/*
 * Creates textures through the driver on a recording Direct3D device, fills them with 32-bit words
 * and checks sizes, copies and read-backs. The last argument of createTexture picks an entry that
 * decides the format, and the tests choose entries to get equal or differing formats. Pixels go in
 * through the level loaders and come out through lockCopy, which must be paired with unlockCopy.
 * The device log and the captured output show which calls were made and how failures were
 * reported.
 */
#include "render/d3d8/DeviceTexture.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "render/d3d8/RenderDriver.h"
#include "tests/render/RenderTestSupport.h"

#include <memory>

namespace {

class DeviceTextureTest : public RndRecordDriverTest {
protected:
    // A texture of the entry, level 0 filled with the words.
    std::unique_ptr<DeviceTexture> filled(int index, int width, int height, int levels,
                                          const std::vector<std::uint32_t>& words) {
        std::unique_ptr<DeviceTexture> texture(
            driver->createTexture(width, height, levels, 0, index));
        EXPECT_NE(texture, nullptr);
        // The loader gets a pointer without a length, so words must hold width times height
        // pixels; an empty list leaves the level unfilled.
        if (!words.empty()) {
            texture->loadLevelA8R8G8B8(0, words.data());
        }
        return texture;
    }

    // Level 0's first pixels as 0xAARRGGBB, through a read-back copy.
    std::vector<std::uint32_t> read(DeviceTexture& texture, int count) {
        // The pixels are copied out before unlockCopy, after which the pointer must not be used. A
        // failed lock gives an empty vector. A count beyond the first row relies on rows that
        // follow each other without a gap.
        const auto* pixels = static_cast<const std::uint32_t*>(texture.lockCopy());
        std::vector<std::uint32_t> out;
        if (pixels != nullptr) {
            out.assign(pixels, pixels + count);
        }
        texture.unlockCopy();
        return out;
    }
};

TEST_F(DeviceTextureTest, SizesOfFullChains) {
    make();
    // A full chain from 256x256 has 87381 pixels: four bytes each make 349524, two make 174762.
    // Entry 6 takes 8 bytes per 4x4 block, and the 2x2 and 1x1 levels still cost a whole block,
    // which gives 43704.
    static const struct {
        int index;
        int bytes;
    } rows[] = {{3, 349524}, {0, 174762}, {6, 43704}};
    for (const auto& row : rows) {
        std::unique_ptr<DeviceTexture> texture(driver->createTexture(256, 256, 9, 0, row.index));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->byteSize(), row.bytes) << row.index;
        EXPECT_EQ(texture->levelCount(), 9);
        // Starting x at -1 makes the expected 0 proof that getRect wrote it.
        int x = -1, y = -1, w = 0, h = 0;
        EXPECT_EQ(texture->getRect(&x, &y, &w, &h), 1);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(w, 256);
        EXPECT_EQ(h, 256);
    }
}

TEST_F(DeviceTextureTest, CopyOfEqualFormatsGoesLevelByLevelAsFarAsBothReach) {
    make();
    auto five = filled(3, 16, 16, 5, std::vector<std::uint32_t>(256, 0xFF123456u));
    auto three = filled(4, 16, 16, 3, {});
    // Cleared after both textures are made and filled, so the log holds just what copyFrom does.
    d3d_record_log_clear();
    EXPECT_EQ(three->copyFrom(five.get()), 1);
    std::vector<std::string> copies = rnd_test_log_lines("CopyRects(");
    // The source has five levels and the target three, so copying ends with level 2, the 4x4 one.
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[2], "CopyRects(Texture#2.Level2, null, 0, Texture#3.Level2, null)");
    EXPECT_EQ(read(*three, 1)[0], 0xFF123456u);

    // A refused copy stops at once.
    d3d_record_answers().copyRectsResult = D3DERR_INVALIDCALL;
    d3d_record_log_clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(three->copyFrom(five.get()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed1:" + std::to_string(D3DERR_INVALIDCALL) + "\n");
    EXPECT_EQ(rnd_test_log_lines("CopyRects(").size(), 1u);

    testing::internal::CaptureStdout();
    // A texture object may hold no Direct3D texture. Either side of the copy being empty gives the
    // same message and a 0.
    DeviceTexture empty(nullptr, 3);
    EXPECT_EQ(three->copyFrom(&empty), 0);
    EXPECT_EQ(empty.copyFrom(three.get()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed0: no texture\nFailed0: no texture\n");
}

TEST_F(DeviceTextureTest, CopyBetweenFormatsKeysOpaqueBlackAndGoesOnPastAFailingLevel) {
    make();
    auto source = filled(3, 2, 2, 1, {0xFF000000u, 0xFFFF0000u, 0x80FFFFFFu, 0xFF000001u});
    auto alpha16 = filled(1, 2, 2, 1, {});
    EXPECT_EQ(alpha16->copyFrom(source.get()), 1);
    std::vector<std::uint32_t> pixels = read(*alpha16, 4);
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[0], 0x00000000u); // the key: transparent black
    EXPECT_EQ(pixels[1], 0xFFFF0000u);
    // Alpha 0x80 becomes 8 in four bits, and 8 widens back to 0x88.
    EXPECT_EQ(pixels[2], 0x88FFFFFFu);
    EXPECT_EQ(pixels[3], 0xFF000000u); // not the key, but black in 4 bits

    // A render target cannot be written through a lock: each level fails.
    auto target = std::unique_ptr<DeviceTexture>(driver->createTexture(4, 4, 1, 0, 9));
    auto source16 = filled(0, 4, 4, 1, std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
    testing::internal::CaptureStdout();
    // The answer is 1 although the level failed: between formats a failure is printed and the copy
    // goes on, while between equal formats it ends the copy with 0. One level here means one
    // message.
    EXPECT_EQ(target->copyFrom(source16.get()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed2:" + std::to_string(D3DERR_INVALIDCALL) + "\n");
}

TEST_F(DeviceTextureTest, LevelsLoadAndReadBackInA8R8G8B8ExceptX8R8G8B8) {
    make();
    // X8R8G8B8 pixels into A4R4G4B4 store opaque alpha.
    auto alpha16 = filled(1, 2, 2, 1, {});
    const std::uint32_t x8[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu};
    alpha16->loadLevelX8R8G8B8(0, x8);
    D3dLockedRect locked = {};
    // Locks the texture itself, since lockCopy would show widened pixels. In the stored 16-bit
    // words the top four bits are alpha, which must be 0xF although the source alpha bytes are 0.
    ASSERT_EQ(alpha16->d3dTexture->lockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* stored = static_cast<const std::uint16_t*>(locked.bits);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(stored[n] >> 12, 0xF) << n;
    }
    alpha16->d3dTexture->unlockRect(0);
    EXPECT_EQ(read(*alpha16, 4),
              (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));

    // X8R8G8B8 comes back as stored; R5G6B5 widened to A8R8G8B8.
    auto x32 = filled(2, 2, 1, 1, {0x12345678u, 0xFFABCDEFu});
    // The loaded alpha 0x12 does not survive: the unused byte reads back as 0xFF.
    EXPECT_EQ(read(*x32, 2), (std::vector<std::uint32_t>{0xFF345678u, 0xFFABCDEFu}));
    d3d_record_log_clear();
    auto r565 = filled(0, 2, 1, 1, {0xFFFF0000u, 0xFF0000FFu});
    EXPECT_EQ(read(*r565, 2), (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
    // The first copy goes as soon as the second holds the pixels.
    std::vector<std::string> made = rnd_test_log_lines("CreateTexture(");
    // The first creation is the texture itself; the read-back then needs a system memory copy in
    // the texture's own format and a second one to widen into.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1], "CreateTexture(2, 1, 1, 0, R5G6B5, SYSTEMMEM)");
    EXPECT_EQ(made[2], "CreateTexture(2, 1, 1, 0, A8R8G8B8, SYSTEMMEM)");
}

TEST_F(DeviceTextureTest, ARefusedReadBackCopyReportsAndAnswersNull) {
    make();
    auto texture = filled(3, 4, 4, 1, std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
    d3d_record_answers().copyRectsResult = D3DERR_INVALIDCALL;
    testing::internal::CaptureStderr();
    EXPECT_EQ(texture->lockCopy(), nullptr);
    std::vector<std::string> boxes = rnd_test_split_lines(testing::internal::GetCapturedStderr());
    std::vector<std::string> expected = {"Varnok: D3DERR_INVALIDCALL", "Varnok: CopyRects"};
    EXPECT_EQ(boxes, expected);
    // The report also drops the driver's device, so the texture object outlives it and must hold
    // no copy.
    EXPECT_EQ(driver->device(), nullptr);
    EXPECT_EQ(texture->copy, nullptr);
    // Nothing after the report touches the texture or the device.
    std::vector<std::string> lines = d3d_record_log_lines();
    EXPECT_EQ(lines.back(), "Direct3D8.Release()");
    // Must be harmless with neither a copy nor a device left, because callers such as read unlock
    // even after a null answer.
    texture->unlockCopy();
}

} // namespace
