// A player in frames as the main loop runs them: key events pushed between
// frames go through the message pump and the input poll into the player's
// keyboard bindings, where the car it controls reads them in its control
// pass; the overlay's position line follows the car.
#include "physics/PhysicsWorld.h"
#include "platform/sys_input.h"
#include "platform/sys_message_pump.h"
#include "resources/RenderInstanceResource.h"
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
    }
    void TearDown() override {
        world_set_clock(nullptr);
        sys_input_shutdown();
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
    PlayerInstance* p = player(me);
    p->displaySelectors = 2;
    p->font.bind(objectType());
    command(me, "osd", standIn());
    carType->hasPosition = true;

    std::vector<std::string> shown;
    auto next = [&](int number) {
        carType->position = {static_cast<float>(number), 0.0f, 0.0f};
        frame();
        auto* line = static_cast<RenderInstanceResource*>(p->texts[1].getResource());
        shown.push_back(line != nullptr && line->data.text != nullptr ? line->data.text : "");
    };
    next(1);
    push_key(SDL_SCANCODE_UP, true);
    next(2);
    next(3);
    next(4);
    push_key(SDL_SCANCODE_UP, false);
    next(5);
    EXPECT_EQ(throttle, (std::vector<int>{0, 25, 45, 61, 43}));
    EXPECT_EQ(shown, (std::vector<std::string>{"pos 1.00 0.00 0.00", "pos 2.00 0.00 0.00",
                                               "pos 3.00 0.00 0.00", "pos 4.00 0.00 0.00",
                                               "pos 5.00 0.00 0.00"}));
}

} // namespace
