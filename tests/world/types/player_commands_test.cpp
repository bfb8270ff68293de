// The player's text commands with a stand-in car and a recording camera.
#include "tests/world/types/PlayerTest.h"

namespace {

class PlayerCommands : public PlayerTest {
public:
    void SetUp() override {
        PlayerTest::SetUp();
        me = makePlayer();
        camera = standIn();
        theCar = car(&carType);
    }
    // "camera" then "controllable": the car is the current target.
    void takeTheCar() {
        // Sent first so that the "activate" the car receives carries this camera's id. The log is
        // emptied at the end, so callers see only what follows the taking.
        command(me, "camera", camera);
        command(me, "controllable", theCar);
        heard_commands.clear();
    }

    Resource* me = nullptr;
    Resource* camera = nullptr;
    Resource* theCar = nullptr;
    // Filled in by car() during SetUp; lets a test change what the car's type offers, such as its
    // physics body, before the player takes it.
    StandInType* carType = nullptr;
};

TEST_F(PlayerCommands, CameraAndControllableActivateTheCarWithThePlayerAndItsCamera) {
    command(me, "camera", camera);
    // The id is written as a signed decimal here, so one with its top bit set appears negative,
    // while "activate" writes ids in hex.
    EXPECT_EQ(heard(camera),
              std::vector<std::string>{"control " + std::to_string(static_cast<int32_t>(me->id))});
    command(me, "controllable", theCar);
    EXPECT_EQ(heard(theCar), (std::vector<std::string>{
                                 "activate " + hex(me) + " " + hex(camera) + " 0x0",
                                 "damage_multiplier 0.750",
                             }));
    PlayerInstance* p = player(me);
    ASSERT_EQ(p->targetCount, 1);
    EXPECT_EQ(p->targets[0].target(), theCar);
    EXPECT_EQ(p->currentTarget, 0);
    EXPECT_EQ(p->viewObject.target(), camera);
    heard_commands.clear();
    command(me, "controllable", theCar); // held already
    EXPECT_TRUE(heard_commands.empty());
}

TEST_F(PlayerCommands, TakingACarWithABodyPutsTheCameraOnIt) {
    Resource* body = record(UC_IPHYSICS);
    // The body has to be bound before "controllable", since taking the car is the moment at which
    // the camera is aimed.
    carType->physics.bind(body);
    command(me, "camera", camera);
    heard_commands.clear();
    command(me, "controllable", theCar);
    std::vector<std::string> told = heard(camera);
    ASSERT_GE(told.size(), 2u);
    // A search limited to position 0 tests for a prefix: the receiver's body must match, while the
    // coordinates after it are left open.
    EXPECT_EQ(told[0].rfind("look " + hex(body) + " ", 0), 0u) << told[0];
    EXPECT_EQ(told[1].rfind("move " + hex(body) + " ", 0), 0u) << told[1];
}

TEST_F(PlayerCommands, ControlAppendsOnceMakesCarsCurrentAndHoldsSixteen) {
    PlayerInstance* p = player(me);
    Resource* other = standIn();
    command(me, "control", other);
    EXPECT_EQ(p->targetCount, 1);
    command(me, "control", theCar);
    EXPECT_EQ(p->targetCount, 2);
    EXPECT_EQ(p->currentTarget, 1);
    command(me, "control", other); // held: nothing
    command(me, "control", theCar);
    EXPECT_EQ(p->targetCount, 2);
    EXPECT_EQ(p->currentTarget, 1);
    Resource* more = nullptr;
    // Two targets are held already, so the loop adds 14 more to reach the limit of 16.
    for (int i = 2; i < PlayerInstance::kTargets; ++i) {
        command(me, "control", standIn());
    }
    EXPECT_EQ(p->targetCount, 16);
    more = standIn();
    command(me, "control", more); // the 17th
    EXPECT_EQ(p->targetCount, 16);
    EXPECT_EQ(p->findTarget(more->id), -1);
    EXPECT_EQ(p->currentTarget, 1); // non-cars only append
}

// Leaving undoes what taking did: the factor of 0.750 goes back to 1.000 before the car is
// deactivated, and the car drops out of the list.
TEST_F(PlayerCommands, LeaveGivesTheDamageFactorBackAndDeactivates) {
    takeTheCar();
    command(me, "leave", theCar);
    EXPECT_EQ(heard(theCar), (std::vector<std::string>{
                                 "damage_multiplier 1.000",
                                 "deactivate " + hex(me),
                             }));
    EXPECT_EQ(player(me)->targetCount, 0);
    // The camera went to the view point first.
    std::vector<std::string> told = heard(camera);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told[0].rfind("look 0x0 ", 0), 0u) << told[0];
    EXPECT_EQ(told[1].rfind("move 0x0 ", 0), 0u) << told[1];
}

TEST_F(PlayerCommands, LostMovesTheLastTargetIntoTheGapAndTheCurrentIndexFollows) {
    PlayerInstance* p = player(me);
    Resource* first = standIn();
    Resource* second = standIn();
    command(me, "control", first);
    command(me, "control", second);
    command(me, "control", theCar); // current: index 2
    // The list is first, second, car with index 2 current. The car moves from slot 2 into slot 0,
    // so the current index has to become 0 to keep naming the same object. The order of targets is
    // not preserved.
    command(me, "lost", first);
    ASSERT_EQ(p->targetCount, 2);
    EXPECT_EQ(p->targets[0].target(), theCar);
    EXPECT_EQ(p->targets[1].target(), second);
    EXPECT_EQ(p->currentTarget, 0);
    command(me, "lost", first); // not held
    EXPECT_EQ(p->targetCount, 2);
}

TEST_F(PlayerCommands, OsdActivatesTheCurrentTargetOnceAndOtherWordsAreIgnored) {
    Resource* display = standIn();
    takeTheCar();
    command(me, "osd", display);
    // The same display again changes nothing, so the car hears a single "activate".
    command(me, "osd", display);
    EXPECT_EQ(heard(theCar),
              std::vector<std::string>{"activate " + hex(me) + " " + hex(camera) + " 0x0"});
    EXPECT_EQ(player(me)->displayObject.target(), display);
    Resource* instance = record(UC_IRENDER);
    command(me, "RenderInstance", instance);
    EXPECT_EQ(player(me)->renderInstance.target(), instance);
    heard_commands.clear();
    command(me, "jump 0x1");
    command(me, "");
    EXPECT_TRUE(heard_commands.empty());
}

// The "hide" names the viewport being left, so it has to be sent before the player's field takes
// the new one.
TEST_F(PlayerCommands, ViewportShowsTheViewAgainInTheNewViewport) {
    Resource* viewport = standIn();
    takeTheCar();
    command(me, "viewport", viewport);
    // The camera (view index 0) leaves the old viewport (none) and is shown
    // with mode -1 in the new one.
    EXPECT_EQ(heard(camera), (std::vector<std::string>{
                                 "hide 0x0 " + hex(me),
                                 "render " + hex(viewport) + " " + hex(me) + " -1",
                             }));
    EXPECT_EQ(player(me)->viewport.target(), viewport);
}

} // namespace
