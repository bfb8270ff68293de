// Vertex blending and particles: software processing on devices with fewer
// blend matrices, bones per batch, the blend on GL, and the particle quads.
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/render/RenderDrawFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int count_of(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class BlendingTest : public RndRecordDriverTest {};

// Each row builds a device that reports row.matrices blend matrices, then blends three, resets and
// blends two. Software processing goes on when a call needs more matrices than the device has, and
// the reset turns it off only where it had been turned on, so the 4-matrix row logs neither line.
TEST_F(BlendingTest, SoftwareProcessingWhenTheDeviceHasTooFewMatrices) {
    const Matrix4 m = rnd_test_identity();
    const struct {
        std::uint32_t matrices;
        int onWithThree; // SOFTWAREVERTEXPROCESSING 1 lines of setBlendMatrices3
        int offAfterThree;
        int onWithTwo;
    } rows[] = {{2, 1, 1, 0}, {4, 0, 0, 0}, {1, 1, 1, 1}};
    for (const auto& row : rows) {
        make(rnd_test_caps(8, 8, row.matrices));
        // Creating the device writes render states of its own to the log, so it is emptied here
        // and again before each call whose lines are counted.
        d3d_record_log_clear();
        driver->setBlendMatrices3(nullptr, m, m, m);
        std::vector<std::string> lines = d3d_record_log_lines();
        EXPECT_EQ(count_of(lines, "SetRenderState(SOFTWAREVERTEXPROCESSING, 1)"), row.onWithThree)
            << row.matrices;
        // The state's value is the number of stored weights, one less than the matrices: three
        // matrices give 2.
        EXPECT_EQ(count_of(lines, "SetRenderState(VERTEXBLEND, 2)"), 1);
        d3d_record_log_clear();
        driver->resetBlending(nullptr, 3);
        lines = d3d_record_log_lines();
        EXPECT_EQ(count_of(lines, "SetRenderState(SOFTWAREVERTEXPROCESSING, 0)"), row.offAfterThree)
            << row.matrices;
        EXPECT_EQ(count_of(lines, "SetRenderState(VERTEXBLEND, 0)"), 1);
        d3d_record_log_clear();
        driver->setBlendMatrices2(nullptr, m, m);
        EXPECT_EQ(count_of(d3d_record_log_lines(), "SetRenderState(SOFTWAREVERTEXPROCESSING, 1)"),
                  row.onWithTwo)
            << row.matrices;
    }
}

// The counts fit three constants a bone with a few kept back: 29 x 3 = 87 of 96, and 82 x 3 = 246
// of 256. A device that reports 0 constants gets the same 29 as one with 96, not a zero or
// negative count.
TEST_F(BlendingTest, BonesPerBatchFromTheShaderConstants) {
    const struct {
        std::uint32_t constants;
        int bones;
    } rows[] = {{96, 29}, {0, 29}, {256, 82}};
    for (const auto& row : rows) {
        make(rnd_test_caps(8, 8, 4, row.constants));
        EXPECT_EQ(driver->bonesPerBatch(), row.bones) << row.constants;
    }
}

class BlendingGlTest : public RndGlDriverTest {};

// Draws one small quad under two opposite translations, then reads the frame back and looks for
// its left edge. Weights given to the wrong matrices would put that edge at +5 instead of -5.
TEST_F(BlendingGlTest, AWeightedVertexLandsBetweenTheMatrices) {
    // 64 pixels over x from -32 to 32.
    ASSERT_NO_FATAL_FAILURE(start(64, 32.0f));
    // The members follow the order the vertex format demands: position, one blend weight, diffuse
    // colour. Only the first weight is stored; the second matrix gets the rest, 1 - 0.25 = 0.75.
    struct Vertex {
        float x, y, z, w0;
        std::uint32_t colour;
    };
    const std::uint32_t fvf = D3DFVF_XYZB1 | D3DFVF_DIFFUSE;
    std::unique_ptr<VertexBuffer> vertices =
        rnd_test_vertices(std::vector<Vertex>{{0, 2, 0, 0.25f, 0xFFFFFFFFu},
                                              {4, 2, 0, 0.25f, 0xFFFFFFFFu},
                                              {0, -2, 0, 0.25f, 0xFFFFFFFFu},
                                              {4, -2, 0, 0.25f, 0xFFFFFFFFu}},
                          fvf);
    std::unique_ptr<IndexBuffer> indices = rnd_test_indices({0, 2, 1, 1, 2, 3});
    MaterialState material;
    DrawBatch batch;
    batch.vertices = vertices.get();
    batch.indices = indices.get();
    batch.vertexCount = 4;
    batch.triangleCount = 2;
    batch.material = &material;
    driver->beginScene();
    driver->clear(true, true, 0xFF000000u);
    // Without lighting the white vertex colours reach the frame unchanged, so drawn pixels stand
    // out from the black clear colour.
    device->setRenderState(D3DRS_LIGHTING, 0);
    driver->setBlendMatrices2(&batch, rnd_test_translation(10, 0, 0),
                              rnd_test_translation(-10, 0, 0));
    driver->drawSubset(&batch);
    driver->resetBlending(&batch, 2);
    driver->endScene();
    D3dFrame frame;
    ASSERT_EQ(device->readBackBuffer(&frame), D3D_OK);
    int first = -1;
    // Row 32 crosses the quad, whose y runs from -2 to 2. The scan stops at the first pixel that
    // is not black; if nothing was drawn, first stays -1 and the check below sees -33.
    for (std::uint32_t x = 0; x < 64 && first < 0; ++x) {
        if (frame.at(x, 32) != 0xFF000000u) {
            first = static_cast<int>(x);
        }
    }
    // 0.25 (x + 10) + 0.75 (x - 10) = x - 5: the quad starts at -5.
    EXPECT_EQ(first - 32, -5);
}

// The particle vertex: position, then the colour at 24 and the first
// coordinates at 32, 56 bytes apart.
struct ParticleCorner {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

// Particle p owns corners 4p to 4p + 3, so corner 12 starts at byte 672 and belongs to particle 3.
// The caller must keep n within the buffer. The copies of 12 and 8 bytes fill x, y, z and u, v in
// one go, so those members must stay adjacent and in order.
ParticleCorner corner(const VertexBuffer* buffer, int n) {
    const std::uint8_t* at = buffer->d3dBuffer->bytes() + static_cast<std::size_t>(n) * 56;
    ParticleCorner c;
    std::memcpy(&c.x, at, 12);
    std::memcpy(&c.colour, at + 24, 4);
    std::memcpy(&c.u, at + 32, 8);
    return c;
}

class ParticleTest : public RndRecordDriverTest {};

// 2500 particles split into 1024 + 1024 + 452. A particle is four vertices and two triangles, so a
// full batch draws 4096 vertices and 2048 triangles, and the last one 1808 and 904.
TEST_F(ParticleTest, BatchesOfAQuarterOfTheBufferEachAfterOneDiscardLock) {
    make();
    std::unique_ptr<VertexBuffer> source = rnd_test_particles(2500, D3DFVF_XYZ);
    MaterialState material;
    material.flags = RND_TECH_MATERIAL_COLOUR | RND_TECH_SPECULAR | RND_TECH_TEXTURE_ALPHA;
    d3d_record_log_clear();
    driver->drawParticles(source.get(), 2500, &material, 1.0f, 1.0f, 0, 0.0f);
    const std::string buffer = driver->particleBuffer()->d3dBuffer->name();
    std::vector<std::string> marks;
    for (const std::string& line : d3d_record_log_lines()) {
        // Keeping the log order of the particle buffer's locks and the draws shows that each draw
        // has its own lock before it. Locks of other buffers carry another name and drop out.
        if (line.rfind(buffer + ".Lock(", 0) == 0 || line.rfind("DrawIndexedPrimitive(", 0) == 0) {
            marks.push_back(line);
        }
    }
    // 8192 is D3DLOCK_DISCARD: the driver can fill fresh memory while the device may still be
    // reading the batch before.
    const std::string lock = buffer + ".Lock(0, 0, 8192)";
    std::vector<std::string> expected = {
        lock, "DrawIndexedPrimitive(TRIANGLELIST, 0, 4096, 0, 2048)",
        lock, "DrawIndexedPrimitive(TRIANGLELIST, 0, 4096, 0, 2048)",
        lock, "DrawIndexedPrimitive(TRIANGLELIST, 0, 1808, 0, 904)",
    };
    EXPECT_EQ(marks, expected);
    // The material loses its highlights and texture alpha for good.
    EXPECT_EQ(material.flags, static_cast<std::uint32_t>(RND_TECH_MATERIAL_COLOUR));
    std::vector<std::string> lines = d3d_record_log_lines();
    EXPECT_EQ(lines.front(), "SetRenderState(LIGHTING, 0)");
    EXPECT_EQ(lines.back(), "SetRenderState(LIGHTING, 1)");
    // A count beyond the source reads only the particles it holds.
    d3d_record_log_clear();
    std::unique_ptr<VertexBuffer> five = rnd_test_particles(5, D3DFVF_XYZ);
    // 3000 particles would take three batches, but the source holds five: one draw of 5 x 4 = 20
    // vertices and 5 x 2 = 10 triangles.
    driver->drawParticles(five.get(), 3000, &material, 1.0f, 1.0f, 0, 0.0f);
    lines = d3d_record_log_lines();
    EXPECT_EQ(count_of(lines, "DrawIndexedPrimitive(TRIANGLELIST, 0, 20, 0, 10)"), 1);
}

// A particle's own colour needs both a diffuse field in the source and option 2; its own size is
// used with option 4. Otherwise the colour is white and the half width is the 2.0 passed to
// drawParticles. The material loses its two flags only in the row that uses own colours.
TEST_F(ParticleTest, ColoursAndSizesOfTheirOwnOnlyWhenTheSourceHasThem) {
    make();
    driver->setViewMatrix(rnd_test_identity(), nullptr);
    driver->setWorldMatrix(rnd_test_identity());
    const struct {
        const char* what;
        std::uint32_t fvf;
        int options;
        std::uint32_t colour; // of particle 3
        float halfWidth;      // of particle 3's quad in x
        std::uint32_t flags;  // left of 0x1 | 0x20
    } rows[] = {
        {"no colours, option 2", D3DFVF_XYZ, 2, 0xFFFFFFFFu, 2.0f, 0x21},
        {"own colours", D3DFVF_XYZ | D3DFVF_DIFFUSE, 2, 0xFF000003u, 2.0f, 0},
        {"colours not asked for", D3DFVF_XYZ | D3DFVF_DIFFUSE, 0, 0xFFFFFFFFu, 2.0f, 0x21},
        {"own sizes", D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE, 4, 0xFFFFFFFFu, 0.503f, 0x21},
        {"sizes without option 4", D3DFVF_XYZ | D3DFVF_PSIZE, 0, 0xFFFFFFFFu, 2.0f, 0x21},
    };
    for (const auto& row : rows) {
        std::unique_ptr<VertexBuffer> source = rnd_test_particles(5, row.fvf);
        MaterialState material;
        material.flags = 0x21;
        driver->drawParticles(source.get(), 5, &material, 2.0f, 3.0f, row.options, 0.0f);
        // Corners 12 and 13 are the lower two of particle 3. Their difference in x is the full
        // width, and half their sum is the centre, 3, whatever the size.
        ParticleCorner a = corner(driver->particleBuffer(), 12);
        ParticleCorner b = corner(driver->particleBuffer(), 13);
        EXPECT_EQ(a.colour, row.colour) << row.what;
        EXPECT_NEAR(b.x - a.x, 2 * row.halfWidth, 1e-5f) << row.what;
        EXPECT_NEAR(a.x + b.x, 6.0f, 1e-5f) << row.what;
        EXPECT_EQ(a.u, 0.0f);
        EXPECT_EQ(b.u, 1.0f);
        EXPECT_EQ(material.flags, row.flags) << row.what;
    }
}

// With option 0 the quad follows the camera's right axis, the first column of the view, whose y is
// -cos(0.7) sin(0.4), about -0.30. The bottom edge is 2 long, so its ends differ in height by
// about 0.60. Option 1 must remove that tilt and still keep the top above the bottom.
TEST_F(ParticleTest, UprightQuadsStayLevelAsTheCameraTurns) {
    make();
    std::unique_ptr<VertexBuffer> source = rnd_test_particles(1, D3DFVF_XYZ);
    const float pitch = 0.7f;
    const float roll = 0.4f;
    // A view pitched and rolled: rows are the camera axes' components.
    const float cp = std::cos(pitch);
    const float sp = std::sin(pitch);
    const float cr = std::cos(roll);
    const float sr = std::sin(roll);
    // Roll about z, then pitch about x (row-vector form).
    Matrix4 rollMatrix = rnd_test_identity();
    rollMatrix.m[0][0] = cr;
    rollMatrix.m[0][1] = sr;
    rollMatrix.m[1][0] = -sr;
    rollMatrix.m[1][1] = cr;
    Matrix4 pitchMatrix = rnd_test_identity();
    pitchMatrix.m[1][1] = cp;
    pitchMatrix.m[1][2] = sp;
    pitchMatrix.m[2][1] = -sp;
    pitchMatrix.m[2][2] = cp;
    Matrix4 view = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k) {
                view.m[r][c] += pitchMatrix.m[r][k] * rollMatrix.m[k][c];
            }
        }
    }
    driver->setViewMatrix(view, nullptr);
    driver->setWorldMatrix(rnd_test_identity());
    MaterialState material;
    for (int options : {0, 1}) {
        driver->drawParticles(source.get(), 1, &material, 1.0f, 1.0f, options, 0.0f);
        ParticleCorner bottomLeft = corner(driver->particleBuffer(), 0);
        ParticleCorner bottomRight = corner(driver->particleBuffer(), 1);
        ParticleCorner topLeft = corner(driver->particleBuffer(), 2);
        float level = std::fabs(bottomRight.y - bottomLeft.y);
        if (options == 1) {
            EXPECT_NEAR(level, 0.0f, 1e-5f);
            EXPECT_GT(topLeft.y, bottomLeft.y);
        } else {
            EXPECT_GT(level, 0.1f);
        }
    }
    // Looking straight down, right and up are both level: no turn, no NaN.
    Matrix4 down = rnd_test_identity();
    down.m[1][1] = 0.0f;
    down.m[1][2] = 1.0f;
    down.m[2][1] = -1.0f;
    down.m[2][2] = 0.0f;
    // In this view the right axis is (1, 0, 0) and the up axis (0, 0, -1). Both have y = 0, so a
    // turn worked out from their heights would end in 0 / 0.
    driver->setViewMatrix(down, nullptr);
    driver->drawParticles(source.get(), 1, &material, 1.0f, 1.0f, 1, 0.0f);
    for (int n = 0; n < 4; ++n) {
        ParticleCorner c = corner(driver->particleBuffer(), n);
        EXPECT_FALSE(std::isnan(c.x) || std::isnan(c.y) || std::isnan(c.z)) << n;
    }
}

} // namespace
