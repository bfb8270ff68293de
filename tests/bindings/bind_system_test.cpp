#include "tests/bindings/BindingsTest.h"

namespace {

using SystemNativesTest = BindingsTest;

TEST_F(SystemNativesTest, LogWritesEachTextAndALineBreakAndNullAsItsMark) {
    call("logTexts");
    EXPECT_EQ(logged, "first line\n<null>\n\n");
}

TEST_F(SystemNativesTest, TimeWarpAnswersTheScaleBeforeAndSetsTheWorlds) {
    EXPECT_EQ(call("warp", {floatValue(2.0f)}).real, 1.0f);
    EXPECT_EQ(world_game.timeScale, 2.0f);
    EXPECT_EQ(call("warp", {floatValue(1.0f)}).real, 2.0f);
    EXPECT_EQ(world_game.timeScale, 1.0f);
}

TEST_F(SystemNativesTest, TurboSetsTheScriptSliceAndTheStartSliceComesBack) {
    EXPECT_EQ(machine->scriptTimeSlice, 5.0f);
    call("turbo", {intValue(1)});
    EXPECT_EQ(machine->scriptTimeSlice, 18.0f);
    call("turbo", {intValue(0)});
    EXPECT_EQ(machine->scriptTimeSlice, 5.0f);
}

TEST_F(SystemNativesTest, ExitSetsTheQuitFlag) {
    ASSERT_EQ(world_quit_flag, 0);
    call("quit");
    EXPECT_EQ(world_quit_flag, 1);
}

} // namespace
