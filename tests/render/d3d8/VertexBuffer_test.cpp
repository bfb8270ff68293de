/*
 * Checks VertexBuffer against the record backend, which logs device calls as text instead of
 * drawing. Each test picks the backend, builds a RenderDriver and then a VertexBuffer, whose
 * constructor creates the Direct3D buffer through the driver's device. The tests then read the
 * buffer's public fields and the logged lines, so the log is cleared after device creation. The
 * driver is declared before the buffer and so is destroyed after it.
 */
#include "render/d3d8/VertexBuffer.h"

#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/d3d8_draw_types.h"
#include "render/d3d8/RenderDriver.h"
#include "tests/render/RenderTestSupport.h"

namespace {

constexpr std::uint32_t NORMAL_DIFFUSE_TEX2 = D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

TEST(VertexBuffer, UsagePoolAndStrideRules) {
    // The stride is the sum of the FVF parts: position 12, normal 12, diffuse 4 and two UV pairs
    // 16 make 44, and ten vertices make 440 bytes. XYZB2 adds two floats for 52; XYZRHW with
    // colour and one UV pair is 16 + 4 + 8 = 28. Direct3D 8 does not allow DYNAMIC in the managed
    // pool.
    static const struct {
        const char* what;
        std::uint32_t blendMatrices;
        int count;
        std::uint32_t fvf;
        std::uint32_t usage;
        int stride;
        const char* created;
    } rows[] = {
        {"dynamic alone is managed and static", 4, 10, D3DFVF_XYZ | NORMAL_DIFFUSE_TEX2,
         D3DUSAGE_DYNAMIC, 44, "CreateVertexBuffer(440, 0, XYZ|NORMAL|DIFFUSE|TEX2, MANAGED)"},
        {"dynamic write-only stays in the default pool", 4, 10, D3DFVF_XYZ | NORMAL_DIFFUSE_TEX2,
         D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 44,
         "CreateVertexBuffer(440, WRITEONLY|DYNAMIC, XYZ|NORMAL|DIFFUSE|TEX2, DEFAULT)"},
        {"two blend weights", 4, 2, D3DFVF_XYZB2 | NORMAL_DIFFUSE_TEX2, 0, 52,
         "CreateVertexBuffer(104, 0, XYZB2|NORMAL|DIFFUSE|TEX2, MANAGED)"},
        {"screen vertices", 4, 1024, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0, 28,
         "CreateVertexBuffer(28672, 0, XYZRHW|DIFFUSE|TEX1, MANAGED)"},
        {"particle vertices", 4, 1,
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX3, 0, 56,
         "CreateVertexBuffer(56, 0, XYZ|NORMAL|DIFFUSE|SPECULAR|TEX3, MANAGED)"},
        {"skinned word kept by a device of 2 blend matrices", 2, 1, D3DFVF_XYZ, 0x80000000u, 12,
         "CreateVertexBuffer(12, SOFTWAREPROCESSING, XYZ, MANAGED)"},
        {"skinned word cleared by a device of 3", 3, 1, D3DFVF_XYZ, 0x80000000u, 12,
         "CreateVertexBuffer(12, 0x80000000, XYZ, MANAGED)"},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.caps.maxVertexBlendMatrices = row.blendMatrices;
        rnd_test_use_record(answers);
        RenderDriver driver;
        ASSERT_TRUE(driver.createDevice(640, 480, 16, true)) << row.what;
        d3d_record_log_clear();
        VertexBuffer buffer(row.count, row.fvf, row.usage);
        EXPECT_NE(buffer.d3dBuffer, nullptr) << row.what;
        EXPECT_EQ(buffer.stride, row.stride) << row.what;
        EXPECT_EQ(buffer.vertexCount, row.count) << row.what;
        EXPECT_EQ(buffer.fvf, row.fvf) << row.what;
        std::vector<std::string> created = rnd_test_log_lines("CreateVertexBuffer(");
        ASSERT_EQ(created.size(), 1u) << row.what;
        EXPECT_EQ(created[0], row.created) << row.what;
    }
}

TEST(VertexBuffer, WithoutADeviceCreateFailsAndKeepsTheCount) {
    rnd_test_use_record();
    RenderDriver driver;
    VertexBuffer buffer(8, D3DFVF_XYZ, 0);
    EXPECT_EQ(buffer.d3dBuffer, nullptr);
    EXPECT_EQ(buffer.stride, 12);
    EXPECT_EQ(buffer.vertexCount, 0);
    // A marker value: a failing create must leave the count untouched, neither 0 nor 8.
    buffer.vertexCount = 5;
    EXPECT_FALSE(buffer.create(8, D3DFVF_XYZ, 0));
    EXPECT_EQ(buffer.vertexCount, 5);
    // Starts non-null so that the failed lock can be seen to clear it.
    void* data = &buffer;
    EXPECT_FALSE(buffer.lock(0, 0, &data, 0));
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(buffer.unlock());
}

TEST(VertexBuffer, AFailedRecreationLeavesNoReleasedBufferBehind) {
    rnd_test_use_record();
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(640, 480, 16, true));
    VertexBuffer buffer(4, D3DFVF_XYZ, 0);
    ASSERT_NE(buffer.d3dBuffer, nullptr);
    // Copied now because the buffer object is gone once create has failed.
    std::string name = buffer.d3dBuffer->name();
    d3d_record_log_clear();
    // Past what the layer makes: the old buffer is released, none is left.
    EXPECT_FALSE(buffer.create(100000000, D3DFVF_XYZ, 0));
    // 100000000 vertices of 12 bytes are 1.2 billion bytes, which still fits a signed 32-bit size,
    // so the refusal is not an overflow.
    EXPECT_EQ(buffer.d3dBuffer, nullptr);
    EXPECT_EQ(buffer.vertexCount, 4);
    void* data = nullptr;
    EXPECT_FALSE(buffer.lock(0, 0, &data, 0));
    buffer.release();
    EXPECT_EQ(rnd_test_log_lines(name + ".").size(), 1u); // its one release
}

} // namespace
