// Decals baked into a model's texture and projected onto it: the triangles
// kept, their borders, the target's depth surface and, on GL, the baked
// texels.
#include "host/d3d8/Direct3DSurface8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/render/RenderDrawFixtures.h"

#include <algorithm>

namespace {

// The quad of the fixtures with its base coordinates over the middle half of
// the texture, and the projection taking its corners to decal corners 0..1.
struct DecalQuad : RndTestQuad {
    // Replaces the base quad's vertices, so the batch's plain pointer has to be set again to the
    // new buffer. The target goes in as the base texture because the decal is baked into whatever
    // texture the batch's material has there; the quad does not own it.
    explicit DecalQuad(DeviceTexture* target) {
        std::vector<RndTestQuadVertex> v = {
            {-1, 1, 0, 0, 0, 1, 0xFFFFFFFFu, 0.25f, 0.25f, 0, 0},
            {1, 1, 0, 0, 0, 1, 0xFFFFFFFFu, 0.75f, 0.25f, 0, 0},
            {-1, -1, 0, 0, 0, 1, 0xFFFFFFFFu, 0.25f, 0.75f, 0, 0},
            {1, -1, 0, 0, 0, 1, 0xFFFFFFFFu, 0.75f, 0.75f, 0, 0},
        };
        vertices = rnd_test_vertices(v, RND_TEST_QUAD_FVF);
        batch.vertices = vertices.get();
        material.textures[RND_SLOT_BASE] = target;
    }
};

// u = (x + 1) / 2, v = (1 - y) / 2, shifted by du.
Matrix4 decal_projection(float du = 0.0f) {
    // The corner (-1, 1) goes to (0, 0) and (1, -1) to (1, 1), so without a shift the decal covers
    // the quad exactly. With du = 1.5 the quad's u runs from 1.5 to 2.5, wholly outside.
    Matrix4 p = {};
    p.m[0][0] = 0.5f;
    p.m[1][1] = -0.5f;
    p.m[3][0] = 0.5f + du;
    p.m[3][1] = 0.5f;
    p.m[3][3] = 1.0f;
    return p;
}

// The parenthesis in the prefix matters: it leaves out DrawPrimitiveUP, whose name starts the same
// way.
std::vector<std::string> draws(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.rfind("DrawPrimitive(", 0) == 0; });
    return out;
}

class DecalTest : public RndRecordDriverTest {};

// Bakes the same quad with different shifts and facings and compares the draws. Each kept triangle
// brings three border quads, so it counts 1 + 3 x 2 = 7, and two give 14. A triangle is kept or
// dropped whole: with du = 0.75 both still have a corner at u = 0.75 and both are drawn in full.
TEST_F(DecalTest, KeptTrianglesTheirBordersAndTheTargetRestored) {
    make();
    std::unique_ptr<DeviceTexture> target(
        driver->createTexture(512, 512, 1, 0, RND_FORMAT_RENDER_TARGET));
    std::unique_ptr<DeviceTexture> decal = rnd_test_texture(*driver, 1, 1, {0xFFFFFFFFu});
    DecalQuad quad(target.get());
    Direct3DSurface8* back = nullptr;
    // getRenderTarget adds a reference, which is released once the name is copied. The depth
    // surface is left out of the restore text, so any one matches.
    driver->device()->getRenderTarget(&back);
    const std::string restore = "SetRenderTarget(" + back->name() + ", ";
    back->release();
    const struct {
        const char* what;
        float du;
        float facing;
        std::vector<std::string> expected;
    } rows[] = {
        // Two triangles and a border quad (two triangles) on each edge.
        {"facing the decal", 0.0f, -1.0f, {"DrawPrimitive(TRIANGLELIST, 0, 14)"}},
        {"facing away", 0.0f, 1.0f, {}},
        {"beyond the decal", 1.5f, -1.0f, {}},
        {"half over the decal", 0.75f, -1.0f, {"DrawPrimitive(TRIANGLELIST, 0, 14)"}},
    };
    for (const auto& row : rows) {
        d3d_record_log_clear();
        testing::internal::CaptureStdout();
        driver->renderDecalIntoTexture(&quad.batch, decal.get(), decal_projection(row.du),
                                       row.facing, 0xFFFFFFFFu);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "RenderDecalIntoTexture\n") << row.what;
        std::vector<std::string> lines = d3d_record_log_lines();
        EXPECT_EQ(draws(lines), row.expected) << row.what;
        // Into the target with a depth surface of its size, then back.
        auto into = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind("SetRenderTarget(" + target->d3dTexture->name() + ".Level0, ", 0) == 0;
        });
        // The target is set and restored in every row, also in those where no triangle is left to
        // draw.
        EXPECT_NE(into, lines.end()) << row.what;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind(restore, 0) == 0; }),
                  1)
            << row.what;
    }
    // Corners past the vertex buffer drop their triangle.
    std::unique_ptr<IndexBuffer> beyond = rnd_test_indices({0, 2, 1, 1, 2, 9});
    // The copy shares the vertices and the material with the quad; only its index pointer changes.
    DrawBatch cut = quad.batch;
    cut.indices = beyond.get();
    d3d_record_log_clear();
    testing::internal::CaptureStdout();
    driver->renderDecalIntoTexture(&cut, decal.get(), decal_projection(), -1.0f, 0xFFFFFFFFu);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(draws(d3d_record_log_lines()),
              std::vector<std::string>{"DrawPrimitive(TRIANGLELIST, 0, 7)"});
    // The depth surface of creation is too small: one of 512 x 512 is made
    // once and kept.
    ASSERT_NE(driver->decalDepthSurface(), nullptr);
    EXPECT_EQ(driver->decalDepthSurface()->width(), 512u);
    d3d_record_log_clear();
    driver->renderDecalIntoTexture(&quad.batch, decal.get(), decal_projection(), -1.0f,
                                   0xFFFFFFFFu);
    std::vector<std::string> lines = d3d_record_log_lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.rfind("CreateDepthStencilSurface(", 0) == 0;
                            }),
              0);
}

// 128 x 128 fits into the depth surface made with the device, so the bake pairs the target with
// that one and the driver's own decal surface is never made.
TEST_F(DecalTest, SmallTargetsUseTheDepthSurfaceOfCreation) {
    make();
    std::unique_ptr<DeviceTexture> target(
        driver->createTexture(128, 128, 1, 0, RND_FORMAT_RENDER_TARGET));
    std::unique_ptr<DeviceTexture> decal = rnd_test_texture(*driver, 1, 1, {0xFFFFFFFFu});
    DecalQuad quad(target.get());
    d3d_record_log_clear();
    testing::internal::CaptureStdout();
    driver->renderDecalIntoTexture(&quad.batch, decal.get(), decal_projection(), -1.0f,
                                   0xFFFFFFFFu);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> lines = d3d_record_log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "SetRenderTarget(" + target->d3dTexture->name() + ".Level0, " +
                            driver->renderDepthSurface()->name() + ")"),
              lines.end());
    EXPECT_EQ(driver->decalDepthSurface(), nullptr);
}

class DecalGlTest : public RndGlDriverTest {};

// The texture coordinates 0.25 to 0.75 on 512 texels give 128 to 384, the end not included. The
// test reads the baked texels back and looks inside this square, just outside it and a little
// further out.
TEST_F(DecalGlTest, ABakedDecalCoversItsRegionWithBordersBeyondTheSeams) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::unique_ptr<DeviceTexture> target(
        driver->createTexture(512, 512, 1, 0, RND_FORMAT_RENDER_TARGET));
    ASSERT_NE(target, nullptr);
    std::unique_ptr<DeviceTexture> decal = rnd_test_texture(*driver, 1, 1, {0xFFFFFFFFu});
    driver->beginScene();
    // The target is cleared to black first, so that a texel the bake did not touch reads as 0. The
    // second call with null goes back to the frame before the bake starts.
    driver->renderIntoTexture(target.get(), nullptr);
    driver->clear(true, false, 0xFF000000u);
    driver->renderIntoTexture(nullptr, nullptr);
    DecalQuad quad(target.get());
    testing::internal::CaptureStdout();
    driver->renderDecalIntoTexture(&quad.batch, decal.get(), decal_projection(), -1.0f,
                                   0xFFFFFFFFu);
    testing::internal::GetCapturedStdout();
    driver->endScene();
    const auto* texels = static_cast<const std::uint32_t*>(target->lockCopy());
    ASSERT_NE(texels, nullptr);
    // The alpha byte is masked off, so only the colour decides. Rows follow each other without a
    // gap, 512 texels apart.
    auto at = [texels](int x, int y) { return texels[y * 512 + x] & 0x00FFFFFFu; };
    // The quad covers texels 128 to 383 each way; borders reach 1.5 beyond.
    int missing = 0;
    // Counting the misses gives one failure with a number in place of up to 65536 separate ones.
    for (int y = 128; y < 384; ++y) {
        for (int x = 128; x < 384; ++x) {
            missing += at(x, y) != 0xFFFFFFu ? 1 : 0;
        }
    }
    EXPECT_EQ(missing, 0);
    // The borders end at 128 - 1.5 = 126.5 and 384 + 1.5 = 385.5, which are the centres of texels
    // 126 and 385. Those could fall either way, so the checks use 127 and 384 for covered and 124
    // and 387 for untouched.
    for (int n : {128, 200, 383}) {
        EXPECT_EQ(at(127, n), 0xFFFFFFu) << n;
        EXPECT_EQ(at(384, n), 0xFFFFFFu) << n;
        EXPECT_EQ(at(n, 127), 0xFFFFFFu) << n;
        EXPECT_EQ(at(n, 384), 0xFFFFFFu) << n;
        EXPECT_EQ(at(124, n), 0u) << n;
        EXPECT_EQ(at(387, n), 0u) << n;
        EXPECT_EQ(at(n, 124), 0u) << n;
        EXPECT_EQ(at(n, 387), 0u) << n;
    }
    target->unlockCopy();
    // Nothing went into the frame.
    EXPECT_EQ(pixel(32, 32) & 0x00FFFFFFu, 0u);
}

} // namespace
