// The player's control pass: view switching, "next", holding a view, mouse
// look, the upkeep of view targets whose objects died, and the sounds.
#include "platform/SoundVoiceManager.h"
#include "platform/sys_input.h"
#include "platform/sys_sound_device.h"
#include "resources/ResourceEngine.h"
#include "resources/SoundResource.h"
#include "tests/support/SoundLoopback.h"
#include "tests/world/types/PlayerTest.h"

#include <filesystem>

namespace {

// Runs the player's control pass by hand, one input frame at a time, and reads its effects from
// the commands that reach the camera and the car. SetUp gives the player a camera, a viewport and
// one car, then clears the log. pass writes an axis value straight into the player's axis map and
// calls control, so no input device takes part. Keys act on the change from released to held,
// which is why press ends with a pass at 0. View 0 is the player's own camera; the car's two views
// follow it as modes 0 and 1.
class PlayerControl : public PlayerTest {
public:
    void SetUp() override {
        PlayerTest::SetUp();
        me = makePlayer("0 0 1");
        camera = standIn();
        viewport = standIn();
        theCar = car();
        command(me, "camera", camera);
        command(me, "viewport", viewport);
        command(me, "controllable", theCar);
        heard_commands.clear();
    }

    // One control pass with axis at value (its value for this input frame).
    void pass(int axis, float value) {
        PlayerInstance* p = player(me);
        p->controls.axes[axis].value = value;
        // The value is stamped with the current input frame, which marks it as this frame's
        // reading of the axis.
        p->controls.axes[axis].frame = sys_input_frame;
        playerType->control(p, 0.02f);
    }
    void press(int axis) {
        pass(axis, 1.0f);
        // Without this second pass the key would count as still held, and the next press would do
        // nothing.
        pass(axis, 0.0f);
    }
    std::string render(int mode) const {
        return "render " + hex(viewport) + " " + hex(me) + " " + std::to_string(mode);
    }
    std::string hide() const { return "hide " + hex(viewport) + " " + hex(me); }

    Resource* me = nullptr;
    Resource* camera = nullptr;
    Resource* viewport = nullptr;
    Resource* theCar = nullptr;
};

// The view index runs 0, 1, 2 and back to 0. Each step hides the old view and shows the new one,
// even when both belong to the car: the second press sends it a hide and then a render with mode
// 1.
TEST_F(PlayerControl, TheSwitchKeyCyclesOwnCameraTheCarsTwoViewsAndBack) {
    press(12);
    EXPECT_EQ(heard(camera), std::vector<std::string>{hide()});
    EXPECT_EQ(heard(theCar), std::vector<std::string>{render(0)});
    heard_commands.clear();
    press(12);
    EXPECT_EQ(heard(theCar), (std::vector<std::string>{hide(), render(1)}));
    heard_commands.clear();
    press(12);
    EXPECT_EQ(heard(theCar), std::vector<std::string>{hide()});
    EXPECT_EQ(heard(camera), std::vector<std::string>{render(0)});
    EXPECT_EQ(player(me)->viewIndex, 0);
    heard_commands.clear();
    pass(12, 1.0f);
    pass(12, 1.0f); // held: one switch
    EXPECT_EQ(heard(theCar), std::vector<std::string>{render(0)});
}

// The values 1, 1, 0, 1 on axis 27 contain two presses, hence two "next". Axis 13 behaves
// differently: it shows the car's mode 1 while held and returns to the view that was shown before.
TEST_F(PlayerControl, NextIsSentOncePerPressAndHoldShowsViewOneUntilReleased) {
    pass(27, 1.0f);
    pass(27, 1.0f);
    pass(27, 0.0f);
    pass(27, 1.0f);
    std::string next = "next " + hex(me);
    EXPECT_EQ(heard(theCar), (std::vector<std::string>{next, next}));
    heard_commands.clear();
    pass(13, 1.0f);
    pass(13, 1.0f);
    EXPECT_EQ(heard(theCar), std::vector<std::string>{render(1)});
    pass(13, 0.0f);
    // The log was not cleared after the hold, so it still starts with the render from the press.
    EXPECT_EQ(heard(theCar), (std::vector<std::string>{render(1), hide()}));
    EXPECT_EQ(heard(camera), (std::vector<std::string>{hide(), render(0)}));
}

TEST_F(PlayerControl, HoldingMouseLookMovesTheMouseSpeedsToAxesSevenAndEight) {
    PlayerInstance* p = player(me);
    AxisMap& map = p->controls;
    map.mapAxis(42, 1, 0, -1.0f, 1.0f, -1.0f, 1.0f);
    map.mapAxis(43, 1, 1, -1.0f, 1.0f, -1.0f, 1.0f);
    // The axes each mouse speed control (device 1, controls 0 and 1) feeds.
    auto fed = [&map](int control) {
        std::vector<int> axes;
        for (const AxisMap::Binding& b : map.bindings) {
            if (b.axis != 0 && b.device == 1 && b.control == control) {
                axes.push_back(b.axis);
            }
        }
        return axes;
    };
    pass(41, 1.0f);
    EXPECT_EQ(fed(0), std::vector<int>{7});
    EXPECT_EQ(fed(1), std::vector<int>{8});
    // A second held pass must leave the bindings alone; a plain toggle would send the mouse back
    // to axis 42 here.
    pass(41, 1.0f);
    EXPECT_EQ(fed(0), std::vector<int>{7});
    pass(41, 0.0f);
    EXPECT_EQ(fed(0), std::vector<int>{42});
    EXPECT_EQ(fed(1), std::vector<int>{43});
}

TEST_F(PlayerControl, ADestroyedOnlyCarSendsTheCameraToCircleTheViewPoint) {
    PlayerInstance* p = player(me);
    p->viewPoint = {1.0f, 2.0f, 3.0f};
    // Destruction is only queued at this point; the flush carries it out, and the next control
    // pass then finds the dead target and drops it.
    world_game.queueDestroy(ref(theCar));
    world_game.flushQueues();
    heard_commands.clear();
    playerType->control(p, 0.02f);
    EXPECT_EQ(p->targetCount, 0);
    EXPECT_EQ(p->currentTarget, 0);
    std::vector<std::string> told = heard(camera);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].rfind("look 0x0 1.0,2.0,3.0 ", 0), 0u) << told[0];
    // With no target left the camera is sent to the stored view point itself, hence 0x0, at
    // distance 15 and circling.
    EXPECT_EQ(told[1], "move 0x0 1.0,2.0,3.0 15.0");
    EXPECT_EQ(told[2], "circle 1.0");
    heard_commands.clear();
    playerType->control(p, 0.02f); // nothing left to drop
    EXPECT_TRUE(heard(camera).empty());
}

TEST_F(PlayerControl, AProxyReadsNoLocalKeys) {
    // Without this flag the presses of 12 and 27, which switch views and send "next" in the tests
    // above, have no effect.
    player(me)->flags &= ~PLAYER_LOCAL_INPUT;
    press(12);
    press(27);
    EXPECT_TRUE(heard_commands.empty());
}

// Each press of the switch key asks the voice manager for the view-switch
// sound (entry 9 of "system.rpk"); a frame without one asks nothing.
TEST_F(PlayerControl, EachSwitchRequestsTheViewSwitchSound) {
    sound_loopback_configure();
    ASSERT_EQ(sys_sound_init(), 0);
    // The file has to be in the working directory before acquireData loads the sound.
    std::filesystem::copy_file(sound_fixture("tone.wav"), "tone.wav");
    Resource* sound = res_engine.getById(res_engine.idInPackage("system.rpk", 9), 0);
    ASSERT_NE(sound, nullptr);
    auto* loaded = static_cast<SoundData*>(sound->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(loaded, nullptr);
    ASSERT_GE(loaded->slot, 0);
    auto requested = [&loaded]() {
        int count = 0;
        for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
            const SoundRequest& request = sys_voice_manager.record(i);
            // Adds 1 for each record that carries this sound's slot and is in state 1 or 3; other
            // sounds are not counted.
            count += request.slot == loaded->slot && (request.state == 1 || request.state == 3);
        }
        return count;
    };
    // Three presses go once round the views, so the switch back to the player's own camera is
    // covered too.
    for (int press = 0; press < 3; ++press) {
        pass(12, 1.0f);
        EXPECT_EQ(requested(), 1) << press;
        // The update takes up the request. The count after the key's release can then be 0, and
        // the next press is counted afresh.
        sys_voice_manager.update();
        pass(12, 0.0f);
        EXPECT_EQ(requested(), 0) << press;
        sys_voice_manager.update();
    }
    // The sound gives up its data while the device is still open.
    sound->unload(0);
    sys_sound_shutdown();
}

} // namespace
