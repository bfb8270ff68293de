/*
 * Runs the System natives for the log, time, script slice, quit flag, physics clock and network
 * through script steps, then reads the engine globals they act on. Several of those globals
 * outlive a single call, so the tests check the value before, the change, and in places the way
 * back. The network test also walks the session through its states and waits for its threads to
 * end.
 */
#include "tests/bindings/BindingsTest.h"

#include "net/Net_Thread.h"
#include "net/Net_World.h"
#include "physics/PhysicsWorld.h"
#include "platform/sys_clock.h"
#include "tests/support/FreePorts.h"

#include <cstdlib>

namespace {

using SystemNativesTest = BindingsTest;

TEST_F(SystemNativesTest, LogWritesEachTextAndALineBreakAndNullAsItsMark) {
    call("logTexts");
    EXPECT_EQ(logged, "first line\n<null>\n\n");
}

// Each answer is the scale the call replaced, so the second call answers 2 while it puts the world
// back to 1.
TEST_F(SystemNativesTest, TimeWarpAnswersTheScaleBeforeAndSetsTheWorlds) {
    EXPECT_EQ(call("warp", {floatValue(2.0f)}).real, 1.0f);
    EXPECT_EQ(world_game.timeScale, 2.0f);
    EXPECT_EQ(call("warp", {floatValue(1.0f)}).real, 2.0f);
    EXPECT_EQ(world_game.timeScale, 1.0f);
}

// Argument 1 selects a slice of 18, and 0 restores the 5 the machine began with.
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

TEST_F(SystemNativesTest, BuildNumberClockAndPhysicsTime) {
    EXPECT_EQ(callOn("Systems", "buildNumber").integer, 197);

    // The script's clock is in seconds as a float. Readings on both sides bracket it, and the
    // extra 0.001 absorbs the rounding from double to float.
    const double before = sys_time_ms() * 0.001;
    const float now = callOn("Systems", "currentTime").real;
    const double after = sys_time_ms() * 0.001;
    EXPECT_GE(now, static_cast<float>(before) - 0.001f);
    EXPECT_LE(now, static_cast<float>(after) + 0.001f);

    // The physics time: the sum of the steps that ran.
    phys_world->init();
    for (int i = 0; i < 3; ++i) {
        phys_world->step(0.02f);
    }
    // Three additions of 0.02f need not give exactly 0.06f, hence the tolerance. The script must
    // answer the very same float, so the next check is exact.
    EXPECT_NEAR(phys_world->time, 0.06f, 1e-6f);
    EXPECT_EQ(callOn("Systems", "simTime").real, phys_world->time);
    phys_world->clear();
}

// analyze takes an object, an int and a float and does nothing with them.
TEST_F(SystemNativesTest, AnalyzeTakesEachKindOfArgument) {
    callOn("Systems", "analyze");
    EXPECT_EQ(logged, "");
}

TEST_F(SystemNativesTest, NetNativesAnswerOneAndAskForTheSessionStates) {
    // Broadcasts stay on the loopback network, so the test does not depend on the host's real
    // interfaces.
    setenv("VARNOK_NET_BROADCAST", "127.255.255.255", 1);
    std::vector<std::uint16_t> ports = free_ports(2);
    net_world.localPort = ports[0];
    net_world.destPort = ports[1];
    EXPECT_EQ(call("netHost").integer, 1);
    EXPECT_EQ(net_world.state, NET_STATE_CONNECTED);
    EXPECT_NE(net_world.session(), nullptr);
    EXPECT_EQ(call("netLeave").integer, 1);
    EXPECT_EQ(net_world.state, NET_STATE_LEAVING);
    // Leaving only marks the state; the tick is what drops the session and reaches the off state,
    // which has to happen before the join below.
    net_world.tick();
    EXPECT_EQ(net_world.state, NET_STATE_OFF);
    EXPECT_EQ(net_world.session(), nullptr);
    EXPECT_EQ(call("netJoin").integer, 1);
    EXPECT_EQ(net_world.state, NET_STATE_JOINING);
    EXPECT_NE(net_world.session(), nullptr);
    net_world.shutdown();
    net_world.state = NET_STATE_OFF;
    // The network threads may still be running after shutdown, so the test gives them up to three
    // seconds to end before it counts them.
    double end = sys_time_ms() + 3000.0;
    while (Net_Thread::liveCount() > 0 && sys_time_ms() < end) {
        sys_sleep(2.0f);
    }
    EXPECT_EQ(Net_Thread::liveCount(), 0);
}

} // namespace
