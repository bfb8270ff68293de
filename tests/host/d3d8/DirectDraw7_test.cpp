/*
 * Checks the video memory query of DirectDraw7 on both backends. With the record backend the test
 * sets the figures and the creation result, then compares answers and log; with GL the query is
 * expected to succeed with 0. In both cases ddraw_create_ex makes the object, the caps choose the
 * kind of memory, and the object is released by the test.
 */
#include "host/d3d8/DirectDraw7.h"

#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/host/d3d8/D3dTestDevice.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectDraw7, RecordAnswersTheFiguresTheTestSets) {
    d3d_test_use_record();
    // Different sizes for the two kinds, 32 and 96 megabytes, so that mixing them up would show.
    d3d_record_answers().localVideoMemory = 32u << 20;
    d3d_record_answers().nonLocalVideoMemory = 96u << 20;
    DirectDraw7* ddraw = nullptr;
    ASSERT_EQ(ddraw_create_ex(&ddraw), DD_OK);
    DdsCaps2 local = {DDSCAPS_LOCALVIDMEM, 0, 0, 0};
    DdsCaps2 nonLocal = {DDSCAPS_NONLOCALVIDMEM, 0, 0, 0};
    DdsCaps2 both = {DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM, 0, 0, 0};
    std::uint32_t total = 0;
    std::uint32_t free = 0;
    ASSERT_EQ(ddraw->getAvailableVidMem(&local, &total, &free), DD_OK);
    EXPECT_EQ(total, 32u << 20);
    // The free figure may be left out by passing null, while the total is still written.
    ASSERT_EQ(ddraw->getAvailableVidMem(&nonLocal, &total, nullptr), DD_OK);
    EXPECT_EQ(total, 96u << 20);
    // A query must name one kind of memory. Both at once are refused, as are missing caps, and
    // both refusals are logged.
    EXPECT_EQ(ddraw->getAvailableVidMem(&both, &total, &free), DDERR_INVALIDPARAMS);
    EXPECT_EQ(ddraw->getAvailableVidMem(nullptr, &total, &free), DDERR_INVALIDPARAMS);
    ddraw->release();
    std::vector<std::string> expected = {
        "DirectDrawCreateEx()",
        "GetAvailableVidMem(LOCALVIDMEM)",
        "GetAvailableVidMem(NONLOCALVIDMEM)",
        "GetAvailableVidMem(LOCALVIDMEM|NONLOCALVIDMEM)",
        "GetAvailableVidMem(null)",
        "DirectDraw7.Release()",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);

    d3d_record_answers().directDrawResult = DDERR_NODIRECTDRAWHW;
    // Any address other than null will do: it is not followed, and only serves to show that a
    // failed create writes null over it.
    ddraw = reinterpret_cast<DirectDraw7*>(&total);
    EXPECT_EQ(ddraw_create_ex(&ddraw), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(ddraw, nullptr);
    EXPECT_EQ(ddraw_create_ex(nullptr), DDERR_INVALIDPARAMS);
}

// Mesa's software renderer offers no memory figures through EGL: the query
// succeeds with 0, with a device's context current or without one.
TEST(DirectDraw7, GlAnswersZeroWithoutMemoryFigures) {
    // The first round has no device at all and the second creates one, so both sides of the claim
    // above go through the same checks.
    for (int withDevice = 0; withDevice < 2; ++withDevice) {
        Direct3D8* direct3d = nullptr;
        Direct3DDevice8* device = nullptr;
        if (withDevice != 0) {
            Win32Window window = d3d_test_window(32, 32);
            direct3d = d3d_create8(D3D_SDK_VERSION);
            ASSERT_NE(direct3d, nullptr);
            D3dPresentParameters p = d3d_test_windowed(window);
            ASSERT_EQ(direct3d->createDevice(
                          0, D3DDEVTYPE_HAL, window,
                          D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device),
                      D3D_OK);
        }
        DirectDraw7* ddraw = nullptr;
        ASSERT_EQ(ddraw_create_ex(&ddraw), DD_OK);
        DdsCaps2 local = {DDSCAPS_LOCALVIDMEM, 0, 0, 0};
        // Starts at 1 so that the 0 expected below must have been written by the query.
        std::uint32_t total = 1;
        std::uint32_t free = 1;
        EXPECT_EQ(ddraw->getAvailableVidMem(&local, &total, &free), DD_OK);
        EXPECT_EQ(total, 0u);
        EXPECT_EQ(free, 0u);
        // The query object goes first; the device and direct3d exist only in the second round.
        ddraw->release();
        if (device != nullptr) {
            device->release();
            direct3d->release();
        }
    }
}

} // namespace
