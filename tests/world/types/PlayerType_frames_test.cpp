// A player in frames as the main loop runs them: key events pushed between
// frames go through the message pump and the input poll into the player's
// keyboard bindings, where the car it controls reads them in its control
// pass.
#include "physics/PhysicsWorld.h"
#include "platform/sys_input.h"
#include "platform/sys_message_pump.h"
#include "tests/support/InputEvents.h"
#include "tests/world/types/PlayerTest.h"
#include "world/world_clock.h"

namespace {

float frames_clock = 0.0f;

// 20 ms a frame: one reading per simulation step.
float stepping_clock() {
    frames_clock += 0.02f;
    return frames_clock;
}

class PlayerFrames : public PlayerTest {
public:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_EQ(sys_input_init(), 0);
        frames_clock = 0.0f;
        world_set_clock(stepping_clock);
        world_game.timeBase = 0.0f;
        phys_world->init();
    }
    void TearDown() override {
        world_set_clock(nullptr);
        sys_input_shutdown();
        clearWorld();
        phys_world->clear();
        PlayerTest::TearDown();
    }
    // The main loop's input and simulation steps of one frame.
    static void frame() {
        ASSERT_EQ(sys_pump_messages(), 0);
        sys_input_poll();
        world_game.simulationStep();
    }
};

TEST_F(PlayerFrames, KeysPushedBetweenFramesReachTheControlledCar) {
    Resource* me = makePlayer("0 0 1");
    StandInType* carType = nullptr;
    Resource* theCar = car(&carType);
    std::vector<int> throttle;
    carType->onControl = [&]() { throttle.push_back(info(me, 25, 2)); };
    world_game.registerObject(ref(me));
    world_game.registerCallback(ref(theCar), WORLD_PASS_CONTROL);
    command(me, "device 0");
    command(me, "controllable", theCar);

    frame();
    push_key(SDL_SCANCODE_UP, true);
    frame();
    frame();
    frame();
    push_key(SDL_SCANCODE_UP, false);
    frame();
    EXPECT_EQ(throttle, (std::vector<int>{0, 25, 45, 61, 43}));
}

} // namespace
