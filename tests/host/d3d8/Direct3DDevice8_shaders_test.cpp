// Pixel shaders and draws from memory on the device, through the record
// backend's log and answers.
#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/host/d3d8/D3dTestDevice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The smallest useful program: version 1.1, one mov from the first input register to the first
// temporary, and the end mark. The log counts neither version nor end mark, hence "1
// instructions".
const std::uint32_t plainProgram[] = {d3d_ps_version(1, 1), d3d_ps_op(D3DSIO_MOV),
                                      d3d_ps_dest(D3DSPR_TEMP, 0), d3d_ps_source(D3DSPR_INPUT, 0),
                                      D3DPS_END};

// Gives each test a fresh record device with the default answers. Handles and log lines can then
// be compared from the start, since handles begin at 1 for the new device.
class RecordShaderTest : public D3dDeviceTest {
protected:
    void SetUp() override {
        // The answers are shared by all record devices and outlive a test, so they are put back
        // before the device is created.
        d3d_record_set_answers(d3d_record_default_answers());
        ASSERT_NO_FATAL_FAILURE(start(true, 64));
    }
};

TEST_F(RecordShaderTest, HandlesInCreationOrderAndTheirLifetimes) {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    ASSERT_EQ(device->createPixelShader(plainProgram, &first), D3D_OK);
    ASSERT_EQ(device->createPixelShader(plainProgram, &second), D3D_OK);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    // The second program is selected so that deleting it below hits the one in use.
    EXPECT_EQ(device->setPixelShader(second), D3D_OK);
    std::uint32_t current = 0;
    EXPECT_EQ(device->getPixelShader(&current), D3D_OK);
    EXPECT_EQ(current, second);
    // Deleting the program in use returns to the stages; the handle is gone.
    EXPECT_EQ(device->deletePixelShader(second), D3D_OK);
    EXPECT_EQ(device->getPixelShader(&current), D3D_OK);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(device->setPixelShader(second), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->deletePixelShader(second), D3DERR_INVALIDCALL);
    // Handles are never reused.
    std::uint32_t third = 0;
    ASSERT_EQ(device->createPixelShader(plainProgram, &third), D3D_OK);
    EXPECT_EQ(third, 3u);
    // 0 stands for no program and is accepted, unlike a handle that was deleted or was not handed
    // out.
    EXPECT_EQ(device->setPixelShader(0), D3D_OK);
    // The log notes the call and its argument, not whether it succeeded: SetPixelShader(2) reads
    // the same before and after the delete.
    std::vector<std::string> expected = {
        "CreatePixelShader(1 instructions) = 1",
        "CreatePixelShader(1 instructions) = 2",
        "SetPixelShader(2)",
        "GetPixelShader()",
        "DeletePixelShader(2)",
        "GetPixelShader()",
        "SetPixelShader(2)",
        "DeletePixelShader(2)",
        "CreatePixelShader(1 instructions) = 3",
        "SetPixelShader(0)",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);
}

TEST_F(RecordShaderTest, RefusalsLeaveNoHandle) {
    const std::uint32_t bad[] = {d3d_ps_version(1, 1), 8, D3DPS_END};
    // Starts at 99 to show that a refused create writes 0 over the old value.
    std::uint32_t handle = 99;
    EXPECT_EQ(device->createPixelShader(bad, &handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(device->createPixelShader(plainProgram, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->setPixelShader(7), D3DERR_INVALIDCALL);
    const float constants[8 * 4] = {};
    // There are eight constants of four floats. 0 + 8 just fits, 6 + 3 = 9 does not, and a start
    // of 8 is refused even with a count of 0.
    EXPECT_EQ(device->setPixelShaderConstant(0, constants, 8), D3D_OK);
    EXPECT_EQ(device->setPixelShaderConstant(6, constants, 3), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->setPixelShaderConstant(8, constants, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->setPixelShaderConstant(0, nullptr, 1), D3DERR_INVALIDCALL);
    // These values are exact in binary, so the log can print them short and without rounding
    // noise.
    const float c0[4] = {0.5f, 0.25f, 1.0f, 0.0f};
    d3d_record_log_clear();
    device->setPixelShaderConstant(0, c0, 1);
    EXPECT_EQ(d3d_record_log_lines().back(), "SetPixelShaderConstant(0, [0.5 0.25 1 0], 1)");
}

// Stands outside the fixture because the lower version must be in the answers before the device is
// created, while the fixture's SetUp would put the defaults there. The program itself is the one
// that other tests see accepted.
TEST(RecordShaderCaps, ADeviceWithoutVersion11RefusesPrograms) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    answers.caps.pixelShaderVersion = d3d_ps_version(1, 0);
    d3d_record_set_answers(answers);
    d3d_test_use_record();
    Win32Window window = d3d_test_window(64, 64);
    Direct3D8* direct3d = nullptr;
    Direct3DDevice8* device = nullptr;
    ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &device));
    std::uint32_t handle = 5;
    EXPECT_EQ(device->createPixelShader(plainProgram, &handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(handle, 0u);
    device->release();
    direct3d->release();
    // Put back by hand, as no fixture does it here and a later test could otherwise meet a device
    // without pixel shaders.
    d3d_record_set_answers(d3d_record_default_answers());
}

TEST_F(RecordShaderTest, DrawsFromMemoryLeaveTheStreamEmpty) {
    // Three floats and a colour make 16 bytes, matching XYZ | DIFFUSE in that order. The log shows
    // this stride as the last argument of DrawPrimitiveUP.
    struct Vertex {
        float x, y, z;
        std::uint32_t colour;
    };
    const Vertex line[2] = {{0, 0, 0, 0xFFFFFFFFu}, {1, 1, 1, 0xFFFFFFFFu}};
    device->setVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Outside a scene, without data or stride, or for no primitive: refused.
    EXPECT_EQ(device->drawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(Vertex)), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->beginScene(), D3D_OK);
    EXPECT_EQ(device->drawPrimitiveUP(D3DPT_LINELIST, 1, nullptr, sizeof(Vertex)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->drawPrimitiveUP(D3DPT_LINELIST, 1, line, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->drawPrimitiveUP(D3DPT_LINELIST, 0, line, sizeof(Vertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->drawPrimitiveUP(99, 1, line, sizeof(Vertex)), D3DERR_INVALIDCALL);

    // A buffer of 64 bytes holds four vertices, enough for the line drawn later from vertex 0. The
    // refusal after the draw from memory can thus come only from the stream having been emptied,
    // not from a buffer too short.
    Direct3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(
        device->createVertexBuffer(64, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &buffer),
        D3D_OK);
    device->setStreamSource(0, buffer, sizeof(Vertex));
    d3d_record_log_clear();
    EXPECT_EQ(device->drawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(Vertex)), D3D_OK);
    // The stream was replaced for the draw and is empty after it.
    EXPECT_EQ(device->drawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL);
    std::vector<std::string> expected = {"DrawPrimitiveUP(LINELIST, 1, 16)",
                                         "DrawPrimitive(LINELIST, 0, 1)"};
    EXPECT_EQ(d3d_record_log_lines(), expected);
    device->endScene();
    buffer->release();
}

} // namespace
