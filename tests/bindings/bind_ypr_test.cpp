/*
 * Checks that turning a direction into an orientation undoes turning an orientation into a
 * direction. Each row goes through the script's forward step, and the resulting components feed
 * its orientation step, whose fields are compared with the starting angles.
 */
#include "tests/bindings/BindingsTest.h"

namespace {

using YprNativesTest = BindingsTest;

// The orientation of a direction has no roll; built back into a direction
// (|pitch| below a quarter turn) it gives the yaw and pitch it came from.
TEST_F(YprNativesTest, OrientationsOfDirectionsSurviveTheWayBack) {
    // The direction 0, 0, -1 is the forward of no rotation, so its angles must be exactly zero.
    Instance* none =
        callOn("Vectors", "orientation", {floatValue(0.0f), floatValue(0.0f), floatValue(-1.0f)})
            .object;
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(vm_get_float_field(none, "y"), 0.0f);
    EXPECT_EQ(vm_get_float_field(none, "p"), 0.0f);
    EXPECT_EQ(vm_get_float_field(none, "r"), 0.0f);

    // Yaws stay within half a turn either way, as 3.1 is below pi; a larger one would come back as
    // an equivalent angle and fail the comparison.
    static const struct {
        float yaw, pitch;
    } kRows[] = {
        {0.0f, 0.0f}, {1.0f, 0.0f},   {-2.5f, 0.3f}, {3.1f, -1.2f},
        {0.2f, 1.5f}, {-0.7f, -0.9f}, {2.0f, 0.01f}, {-3.1f, 1.0f},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.yaw << " " << row.pitch);
        // The roll of 0.7 does not move the forward axis, so it is lost here and comes back as 0.
        Instance* forward = callOn("Vectors", "forward",
                                   {floatValue(row.yaw), floatValue(row.pitch), floatValue(0.7f)})
                                .object;
        ASSERT_NE(forward, nullptr);
        Instance* back = callOn("Vectors", "orientation",
                                {floatValue(vm_get_float_field(forward, "x")),
                                 floatValue(vm_get_float_field(forward, "y")),
                                 floatValue(vm_get_float_field(forward, "z"))})
                             .object;
        ASSERT_NE(back, nullptr);
        EXPECT_NEAR(vm_get_float_field(back, "y"), row.yaw, 1e-5f);
        EXPECT_NEAR(vm_get_float_field(back, "p"), row.pitch, 1e-5f);
        EXPECT_EQ(vm_get_float_field(back, "r"), 0.0f);
    }
}

} // namespace
