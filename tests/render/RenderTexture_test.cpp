#include "render/RenderTexture.h"

#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_jpeg.h"
#include "platform/sys_memory.h"
#include "render/TextureLoadJob.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/rnd_settings.h"
#include "resources/world_frame_counter.h"
#include "tests/platform/JobFixtures.h"
#include "tests/render/MeshTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/WorkFolder.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

std::string fixture(const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/textures/" + name;
}

std::vector<std::uint8_t> bytes_of(const std::string& name) {
    void* bytes = nullptr;
    int length = sys_file_read_all(name.c_str(), &bytes);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(bytes),
                                  static_cast<std::uint8_t*>(bytes) + (length > 0 ? length : 0));
    sys_free(bytes);
    return out;
}

// The first pixel of level 0 (A8R8G8B8).
std::uint32_t first_pixel(DeviceTexture* device) {
    const void* pixels = device->lockCopy();
    std::uint32_t pixel = pixels != nullptr ? sys_read_u32le(pixels) : 0xDEADBEEFu;
    device->unlockCopy();
    return pixel;
}

class TextureTest : public MeshRecordTest {
protected:
    void SetUp() override {
        MeshRecordTest::SetUp();
        savedSize = rnd_texture_size;
        rnd_texture_size = 4;
        world_frame_counter = 100;
    }
    void TearDown() override {
        rnd_texture_size = savedSize;
        MeshRecordTest::TearDown();
    }
    int savedSize = 4;
    WorkFolder folder;
};

// Six levels of 512 x 512 with "texture_size" 4: a device texture of
// 128 x 128 and 4 levels, file level 3 in mip 0, full detail after four
// background requests, each a job.
TEST_F(TextureTest, LevelsStreamSmallestFirstUpToTheClamp) {
    const std::string name = fixture("checker.ptx");
    auto texture = std::make_unique<RenderTexture>(RND_TEXTURE_LEVELS, 1);
    float reached = 0.0f;
    for (int request = 1; request <= 4; ++request) {
        BlockingJob hold;
        Job::submit(&hold);
        reached = texture->requestDetail(name.c_str(), 1.0f, 1);
        // The level waits for the worker.
        EXPECT_EQ(reached, (request - 1) / 4.0f) << request;
        EXPECT_EQ(texture->loadedLevels, request);
        // A second request while the level is on its way starts nothing.
        texture->requestDetail(name.c_str(), 1.0f, 1);
        EXPECT_EQ(texture->loadedLevels, request);
        hold.gate.open();
        rnd_test_wait_for_jobs();
        if (request == 1) {
            ASSERT_NE(texture->device, nullptr);
            EXPECT_EQ(texture->device->levelCount(), 4);
            int x, y, w, h;
            ASSERT_EQ(texture->device->getRect(&x, &y, &w, &h), 1);
            EXPECT_EQ(w, 128);
            EXPECT_EQ(h, 128);
        }
    }
    EXPECT_EQ(texture->requestDetail(name.c_str(), 1.0f, 1), 1.0f);
    EXPECT_EQ(texture->levelCount, 4);
    EXPECT_EQ(texture->loadedLevels, 4);
    EXPECT_EQ(texture->format, RND_FORMAT_32_ALPHA);
    // File level 3 (128 x 128, squares of 16 pixels) is mip 0: red at the
    // top left, blue one square to the right.
    const auto* pixels = static_cast<const std::uint8_t*>(texture->device->lockCopy());
    ASSERT_NE(pixels, nullptr);
    std::uint32_t topLeft = sys_read_u32le(pixels + 4 * (4 * 128 + 4));
    std::uint32_t right = sys_read_u32le(pixels + 4 * (4 * 128 + 20));
    texture->device->unlockCopy();
    EXPECT_GT((topLeft >> 16) & 0xFF, 200u);
    EXPECT_LT(topLeft & 0xFF, 60u);
    EXPECT_GT(right & 0xFF, 200u);
    EXPECT_EQ(rnd_statistics.textures.load(), 1u);
    EXPECT_EQ(rnd_statistics.textureBytes.load(),
              static_cast<std::uint32_t>(texture->device->byteSize()));
    texture.reset();
    EXPECT_EQ(rnd_statistics.textures.load(), 0u);
    EXPECT_EQ(rnd_statistics.textureBytes.load(), 0u);
}

TEST_F(TextureTest, AForegroundRequestLoadsEveryLevelAndTheClampKeepsTheFileCountBelow1) {
    const std::string name = fixture("checker.ptx");
    RenderTexture texture(RND_TEXTURE_LEVELS, 1);
    EXPECT_EQ(texture.requestDetail(name.c_str(), 1.0f, 0), 1.0f);
    EXPECT_EQ(texture.loadedLevels, 4);
    rnd_texture_size = 0;
    RenderTexture whole(RND_TEXTURE_LEVELS, 1);
    EXPECT_EQ(whole.requestDetail(name.c_str(), 1.0f, 0), 1.0f);
    EXPECT_EQ(whole.levelCount, 6);
    EXPECT_EQ(whole.width, 512);
    ASSERT_NE(whole.device, nullptr);
    EXPECT_EQ(whole.device->levelCount(), 6);
}

// Less detail drops the top level while the level below still gives what is
// asked; a request the remaining levels would not meet keeps them.
TEST_F(TextureTest, LessDetailDropsTheTopLevel) {
    const std::string name = fixture("checker.ptx");
    RenderTexture texture(RND_TEXTURE_LEVELS, 1);
    EXPECT_EQ(texture.requestDetail(name.c_str(), 0.5f, 0), 0.5f);
    EXPECT_EQ(texture.loadedLevels, 2);
    EXPECT_EQ(texture.nextLevelDetail(), 0.25f);
    EXPECT_EQ(texture.requestDetail(name.c_str(), 0.5f, 1), 0.5f);
    EXPECT_EQ(texture.requestDetail(name.c_str(), 0.3f, 1), 0.5f);
    EXPECT_EQ(texture.loadedLevels, 2);
    EXPECT_EQ(texture.requestDetail(name.c_str(), 0.2f, 1), 0.25f);
    EXPECT_EQ(texture.loadedLevels, 1);
    EXPECT_EQ(texture.requestedLevels, 1);
    EXPECT_EQ(texture.nextLevelDetail(), 0.0f);
    // Asked for more again, the level comes back.
    EXPECT_EQ(texture.requestDetail(name.c_str(), 0.5f, 0), 0.5f);
}

// A level without an alpha stream is uploaded as X8R8G8B8 (opaque), one
// with it as A8R8G8B8 with its alpha.
TEST_F(TextureTest, AlphaStreamsGiveTheFourthByte) {
    static const struct {
        const char* file;
        std::uint32_t alpha;
    } rows[] = {{"alpha.ptx", 0x80}, {"opaque.ptx", 0xFF}};
    for (const auto& row : rows) {
        RenderTexture texture(RND_TEXTURE_LEVELS, 1);
        ASSERT_EQ(texture.requestDetail(fixture(row.file).c_str(), 1.0f, 0), 1.0f) << row.file;
        std::uint32_t pixel = first_pixel(texture.device);
        EXPECT_NEAR(static_cast<int>(pixel >> 24), static_cast<int>(row.alpha), 3) << row.file;
        EXPECT_GT((pixel >> 16) & 0xFF, 240u) << row.file;
    }
}

// Damaged files: a header of no levels or size is refused; a level whose
// image is not the size its place asks for, or whose streams run past its
// record or the file, stays unloaded; nothing hangs or overreads.
TEST_F(TextureTest, DamagedFilesLeaveLevelsUnloaded) {
    std::vector<std::uint8_t> file = bytes_of(fixture("checker.ptx"));
    const std::uint32_t first = sys_read_u32le(&file[16]);
    static const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool device;
        float detail;
    } rows[] = {
        {"no levels", 4, 0, false, 0.0f},
        {"no width", 8, 0, false, 0.0f},
        {"a width of 1024", 8, 1024, true, 0.0f},
        // No buffer is made for a size the level's image does not have.
        {"a width past any device", 8, 0xFF000200u, false, 0.0f},
        {"colour past the record", 16 + 4, 0x100000, true, 0.0f},
        {"alpha past the record", 16 + 8, 0x100000, true, 0.0f},
        {"payload past the file", 16, 0x7FFFFFF0, true, 0.0f},
        {"a level count of 2: sizes that do not match", 4, 2, true, 0.0f},
    };
    for (const auto& row : rows) {
        std::vector<std::uint8_t> damaged = file;
        sys_write_u32le(&damaged[row.at], row.value);
        ASSERT_GT(sys_file_save("damaged.ptx", damaged.data(), static_cast<int>(damaged.size())),
                  0);
        RenderTexture texture(RND_TEXTURE_LEVELS, 1);
        EXPECT_EQ(texture.requestDetail("damaged.ptx", 1.0f, 0), row.detail) << row.what;
        EXPECT_EQ(texture.device != nullptr, row.device) << row.what;
    }
    // A header size no image of the file has: the level's read decodes
    // nothing and makes no buffer.
    std::vector<std::uint8_t> wide = file;
    sys_write_u32le(&wide[8], 0xFF000200u);
    sys_file_save("wide.ptx", wide.data(), static_cast<int>(wide.size()));
    RenderTexture owner(RND_TEXTURE_LEVELS, 1);
    TextureLoadJob job(&owner, 0, "wide.ptx");
    job.read();
    EXPECT_TRUE(job.headerRead);
    EXPECT_FALSE(job.decoded);
    EXPECT_EQ(job.pixels, nullptr);
    std::vector<std::uint8_t> cut(file.begin(), file.begin() + 16 + 20 + first - 10);
    sys_file_save("cut.ptx", cut.data(), static_cast<int>(cut.size()));
    RenderTexture texture(RND_TEXTURE_LEVELS, 1);
    EXPECT_EQ(texture.requestDetail("cut.ptx", 1.0f, 0), 0.0f);
    RenderTexture missing(RND_TEXTURE_LEVELS, 1);
    EXPECT_EQ(missing.requestDetail("missing.ptx", 1.0f, 0), 0.0f);
    EXPECT_EQ(missing.device, nullptr);
}

// A texture deleted while its level job waits for the worker cancels it
// first; one deleted while the job runs abandons it.
TEST_F(TextureTest, DeletingATextureCancelsItsJobs) {
    const std::string name = fixture("checker.ptx");
    BlockingJob hold;
    Job::submit(&hold);
    auto* texture = new RenderTexture(RND_TEXTURE_LEVELS, 1);
    texture->requestDetail(name.c_str(), 1.0f, 1);
    delete texture;
    hold.gate.open();
    rnd_test_wait_for_jobs();
    EXPECT_EQ(rnd_statistics.textures.load(), 0u);
    for (int n = 0; n < 20; ++n) {
        auto* running = new RenderTexture(RND_TEXTURE_LEVELS, 1);
        running->requestDetail(name.c_str(), 1.0f, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(50 * n));
        delete running;
    }
    rnd_test_wait_for_jobs();
    EXPECT_EQ(rnd_statistics.textures.load(), 0u);
}

TEST_F(TextureTest, RenderTargetsComeBackAfter64IdleFrames) {
    RenderTexture texture(RND_TEXTURE_LEVELS, 1);
    EXPECT_EQ(texture.makeRenderTarget(), 0);
    ASSERT_EQ(texture.requestDetail(fixture("alpha.ptx").c_str(), 1.0f, 0), 1.0f);
    const std::uint32_t before = first_pixel(texture.device);
    const std::uint32_t bytes = rnd_statistics.textureBytes.load();
    EXPECT_EQ(texture.makeRenderTarget(), 1);
    EXPECT_EQ(texture.device->format, RND_FORMAT_RENDER_TARGET);
    EXPECT_EQ(rnd_statistics.textures.load(), 0u);
    EXPECT_EQ(rnd_statistics.renderTargets.load(), 1u);
    EXPECT_EQ(rnd_statistics.renderTargetBytes.load(), bytes);
    EXPECT_EQ(rnd_render_target_count(), 1);
    world_frame_counter += 63;
    rnd_release_idle_render_targets();
    EXPECT_EQ(texture.device->format, RND_FORMAT_RENDER_TARGET);
    world_frame_counter += 1;
    rnd_release_idle_render_targets();
    EXPECT_EQ(texture.device->format, RND_FORMAT_32_ALPHA);
    EXPECT_EQ(rnd_render_target_count(), 0);
    EXPECT_EQ(first_pixel(texture.device), before);
    EXPECT_EQ(rnd_statistics.textures.load(), 1u);
    EXPECT_EQ(rnd_statistics.textureBytes.load(), bytes);
    EXPECT_EQ(rnd_statistics.renderTargets.load(), 0u);
}

TEST_F(TextureTest, ClonesKeepTheLoadedLevelsAndTheirPixels) {
    RenderTexture texture(RND_TEXTURE_LEVELS, 1);
    texture.requestDetail(fixture("checker.ptx").c_str(), 0.5f, 0);
    std::unique_ptr<RenderTexture> copy(texture.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->loadedLevels, 2);
    EXPECT_EQ(copy->levelCount, 4);
    EXPECT_EQ(copy->levels[1].detail, 0.5f);
    EXPECT_EQ(copy->levels[1].size, texture.levels[1].size);
    EXPECT_EQ(std::memcmp(copy->levels[1].bytes, texture.levels[1].bytes,
                          static_cast<std::size_t>(texture.levels[1].size)),
              0);
    ASSERT_NE(copy->device, nullptr);
    EXPECT_EQ(rnd_statistics.textures.load(), 2u);
    // The clone goes on from where the source was.
    EXPECT_EQ(copy->requestDetail(fixture("checker.ptx").c_str(), 1.0f, 0), 1.0f);
}

// The JPEG of a smooth 4 x 4 texture decodes to its texels within 8; the
// stream is larger than the image's 48 bytes.
TEST_F(TextureTest, SaveJpegWritesTheFirstLevel) {
    RenderTexture texture(RND_TEXTURE_LEVELS, 1);
    ASSERT_EQ(texture.requestDetail(fixture("smooth.ptx").c_str(), 1.0f, 0), 1.0f);
    const auto* texels = static_cast<const std::uint8_t*>(texture.device->lockCopy());
    ASSERT_NE(texels, nullptr);
    std::vector<std::uint8_t> expected(texels, texels + 64);
    texture.device->unlockCopy();
    EXPECT_EQ(texture.saveJpeg("saved.jpg"), 0);
    std::vector<std::uint8_t> stream = bytes_of("saved.jpg");
    ASSERT_GT(stream.size(), 48u);
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    rnd_test_jpeg_open(info, error, stream);
    jpeg_start_decompress(&info);
    ASSERT_EQ(info.output_width, 4u);
    ASSERT_EQ(info.output_components, 3);
    std::uint8_t row[12];
    for (int y = 0; y < 4; ++y) {
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* t = &expected[4 * (4 * y + x)];
            EXPECT_NEAR(row[3 * x], t[2], 8) << x << "," << y;
            EXPECT_NEAR(row[3 * x + 1], t[1], 8) << x << "," << y;
            EXPECT_NEAR(row[3 * x + 2], t[0], 8) << x << "," << y;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    EXPECT_EQ(texture.saveJpeg(""), 0);
    RenderTexture empty(RND_TEXTURE_LEVELS, 0);
    EXPECT_EQ(empty.saveJpeg("empty.jpg"), 0);
}

// A whole image file is read and decoded once; later requests answer 1.0
// without reading it again, in the foreground or the background.
TEST_F(TextureTest, WholeImagesAreReadOnce) {
    for (int background : {0, 1}) {
        std::filesystem::copy_file(fixture("gradient.png"), "gradient.png",
                                   std::filesystem::copy_options::overwrite_existing);
        RenderTexture texture(RND_TEXTURE_WHOLE, 1);
        float reached = texture.requestDetail("gradient.png", 0.25f, background);
        rnd_test_wait_for_jobs();
        if (background != 0) {
            EXPECT_EQ(reached, 0.0f);
            reached = texture.requestDetail("gradient.png", 0.25f, background);
        }
        EXPECT_EQ(reached, 1.0f) << background;
        ASSERT_NE(texture.device, nullptr);
        EXPECT_EQ(texture.device->format, RND_FORMAT_32_ALPHA);
        EXPECT_EQ(texture.device->levelCount(), 1);
        EXPECT_EQ(texture.sizeQueried, 1);
        EXPECT_EQ(texture.rect[2], 8);
        EXPECT_EQ(texture.rect[3], 4);
        EXPECT_EQ(first_pixel(texture.device), 0x80FF0000u);
        std::filesystem::remove("gradient.png");
        EXPECT_EQ(texture.requestDetail("gradient.png", 1.0f, background), 1.0f);
        rnd_test_wait_for_jobs();
        EXPECT_EQ(texture.requestDetail("gradient.png", 1.0f, background), 1.0f);
        EXPECT_EQ(rnd_statistics.textures.load(), 1u);
    }
}

// An image the loader refuses is logged (code 10000, the game goes on) and
// leaves the texture without device texture at detail 0, for good.
TEST_F(TextureTest, ARefusedImageIsLoggedAndStaysAtDetail0) {
    {
        std::FILE* file = std::fopen("broken.png", "wb");
        std::fputs("\x89PNG but nothing of an image", file);
        std::fclose(file);
    }
    RenderTexture texture(RND_TEXTURE_WHOLE, 0);
    EXPECT_EQ(texture.requestDetail("broken.png", 1.0f, 0), 0.0f);
    EXPECT_EQ(texture.device, nullptr);
    EXPECT_EQ(read_text("error.log"), "Illegal texture file: broken.png\r\n");
    EXPECT_EQ(texture.requestDetail("broken.png", 1.0f, 0), 0.0f);
    EXPECT_EQ(read_text("error.log"), "Illegal texture file: broken.png\r\n");
    EXPECT_EQ(rnd_statistics.textures.load(), 0u);
}

// The paint mesh is drawn into the texture once, in the render-target format
// under the 2 x 2 projection, and its sections go.
TEST_F(TextureTest, ThePaintMeshIsDrawnIntoTheTextureOnce) {
    RenderTexture texture(RND_TEXTURE_LEVELS, 1);
    EXPECT_EQ(texture.renderPaintMesh(), 0);
    ASSERT_EQ(texture.requestDetail(fixture("alpha.ptx").c_str(), 1.0f, 0), 1.0f);
    EXPECT_EQ(texture.renderPaintMesh(), 0);
    texture.querySize();
    MeshMaterial material = rnd_test_material();
    MeshSection* section =
        CM_Addsection(texture.paintMesh, RND_SECTION_FLAGS, material, RND_VF_QUAD, 2, 0, 1);
    ASSERT_NE(section, nullptr);
    rnd_test_subset(section, 4, 6);
    d3d_record_log_clear();
    EXPECT_EQ(texture.renderPaintMesh(), 1);
    EXPECT_EQ(texture.device->format, RND_FORMAT_RENDER_TARGET);
    EXPECT_EQ(texture.paintMesh->sectionCount, 0u);
    std::vector<std::string> marks;
    for (const std::string& line : d3d_record_log_lines()) {
        for (const char* call : {"SetRenderTarget(", "DrawIndexedPrimitive(", "SetTransform(PROJ",
                                 "SetRenderState(ALPHABLENDENABLE"}) {
            if (line.rfind(call, 0) == 0) {
                marks.push_back(line.rfind("SetRenderTarget(", 0) == 0
                                    ? line.substr(0, line.find('.') + 1)
                                : line.rfind("SetTransform", 0) == 0 ? std::string(call)
                                                                     : line);
            }
        }
    }
    const std::string target = "SetRenderTarget(" + texture.device->d3dTexture->name() + ".";
    const std::vector<std::string> expected = {
        target,
        "SetTransform(PROJ",
        "SetRenderState(ALPHABLENDENABLE, 1)",
        "DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)",
        "SetRenderState(ALPHABLENDENABLE, 0)",
        marks.empty() ? std::string() : marks.back(),
    };
    EXPECT_EQ(marks, expected);
    ASSERT_FALSE(marks.empty());
    EXPECT_NE(marks.back(), target);
    // Nothing more is queued.
    EXPECT_EQ(texture.renderPaintMesh(), 0);
    rnd_test_wait_for_jobs();
    EXPECT_EQ(rnd_statistics.vertexBuffers.load(), 0u);
}

} // namespace
