// Humans: the rig and its looping clip, the control values from a
// controller, the commands and the answers.
#include "physics/PhysicsWorld.h"
#include "platform/sys_text.h"
#include "resources/RenderInstanceData.h"
#include "resources/RenderInstanceResource.h"
#include "tests/world/types/CityTest.h"
#include "tests/world/types/StandInController.h"
#include "world/RenderRef.h"
#include "world/types/HumanType.h"
#include "world/types/world_animation.h"

#include <string>

namespace {

// human() makes the object and sets made and record; the other helpers read those two, so it must
// run first. A test then drives the human by text commands or calls control directly, and reads
// the results from record.
class Human : public CityTest {
public:
    Resource* human(uint32_t low = CITY_HUMAN) {
        made = cityObject(low, "1,2,3,0,0,0,0", nullptr);
        record = recordOf<HumanInstance>(made);
        return made;
    }
    HumanType* type() {
        return static_cast<HumanType*>(
            static_cast<GameTypeResource*>(data(made).gameType.getResource())->data.nativeType);
    }
    RenderAnimation* loop() {
        // The record keeps a handle, not a pointer, so the entry is looked up in the rig's data. A
        // handle of 0 means that no clip is running.
        return world_animation_entry(RenderRef::acquireData(record->rig), record->animation);
    }
    // A controller object answering getInfo 25 from axes.
    Resource* controller() {
        // The pointer is kept so that a test can change the axes, and see which were asked for,
        // after the controller is in use.
        controls = new StandInController;
        Resource* typeRecord = typeWith(controls);
        return object(typeRecord);
    }
    void activate(Resource* control, uint32_t viewport) {
        char text[64];
        // Both ids go out as hexadecimal text. The viewport need not name an existing object: the
        // tests pass 0x1234 and 0.
        sys_snprintf(text, 64, "activate 0x%x 0x%x", control->id, viewport);
        sendText(made, text);
    }

    Resource* made = nullptr;
    HumanInstance* record = nullptr;
    StandInController* controls = nullptr;
};

TEST_F(Human, TheRigLoopsClipA000) {
    human();
    Resource* rig = record->rig.getResource();
    ASSERT_NE(rig, nullptr);
    EXPECT_STREQ(rig->alias, "brem");
    EXPECT_EQ(rig->parentRecord(), made);
    RenderInstanceData* look = RenderRef::acquireData(record->rig);
    EXPECT_EQ(look->renderType.id(), packageId(CITY_FIGURE));
    RenderBone* bone = look->findBoneByName("Bip01");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->local.m[3][2], -20.0f); // -2 m in render units
    // An id of 0 means that nothing is attached to the bone.
    EXPECT_EQ(bone->attached.id(), 0u);

    RenderAnimation* entry = loop();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animation.id(), 0xA000u);
    EXPECT_EQ(entry->speed, 1.0f);
    EXPECT_EQ(entry->weight, 1.0f);
    EXPECT_EQ(entry->eventTarget.id(), made->id);
    // The clip's event goes back to the human itself with code 16, the code its event mask
    // accepts.
    EXPECT_EQ(entry->eventCode, 16);
    ASSERT_NE(entry->animation.getResource(), nullptr);
    EXPECT_TRUE(entry->animation.getResource()->isLoaded());
    EXPECT_FLOAT_EQ(entry->eventTime, 1.0f); // the three-key clip's duration
    char expected[32];
    sys_snprintf(expected, 32, "animtime 0x%x", sys_token_of(entry, TOKEN_OTHER));
    EXPECT_STREQ(entry->eventText, expected);
    // The token must be written with lower-case hexadecimal digits.
    EXPECT_EQ(std::string(entry->eventText).find_first_of("ABCDEF"), std::string::npos);

    // The event's command restarts the clip; a stale or foreign entry token
    // does nothing.
    entry->time = 0.75f;
    sendText(made, "animtime 0x7654321");
    EXPECT_EQ(entry->time, 0.75f);
    // The clip's own text is sent back as a command. The time was moved to 0.75 beforehand, so a
    // restart and an ignored command can be told apart.
    sendText(made, entry->eventText);
    EXPECT_EQ(entry->time, 0.0f);
    EXPECT_EQ(data(made).eventMask, 16u);
}

TEST_F(Human, InThreeDurationsTheClipRestartsThreeTimes) {
    human();
    RenderAnimation* entry = loop();
    ASSERT_NE(entry, nullptr);
    auto* rig = static_cast<RenderInstanceResource*>(record->rig.getResource());
    int restarts = 0;
    phys_world->time = 0.0f;
    // A first update at time 0 gives the clip its starting point, so that the first frame advances
    // it by 0.02.
    rig->updateWorldTreeNode();
    // 160 frames of 0.02 make 3.2 seconds. With a clip of one second that covers three ends, and
    // the spare 0.2 takes up rounding and frames that run slightly past the end without reaching a
    // fourth.
    for (int frame = 0; frame < 160; ++frame) {
        phys_world->time += 0.02f;
        rig->updateWorldTreeNode();
        // The end event is delivered here, within the same frame, so a restarted clip still stands
        // at exactly 0 when it is counted on the next line.
        world_game.flushQueues();
        restarts += entry->time == 0.0f ? 1 : 0;
    }
    EXPECT_EQ(restarts, 3);
}

TEST_F(Human, WithoutASkeletonThereIsNoClipAndCommandsStillWork) {
    // This figure still gets a rig but no clip, so its handle stays 0; the commands and answers
    // below must not depend on one.
    human(CITY_BARE_HUMAN);
    EXPECT_NE(record->rig.getResource(), nullptr);
    EXPECT_EQ(record->animation, 0);
    Resource* control = controller();
    activate(control, 0x1234);
    EXPECT_NE(record->flags & WORLD_CREATURE_ACTIVE, 0u);
    EXPECT_EQ(record->controller.id(), control->id);
    // The viewport is stored as an id even though no object carries it. Deactivating sets it back
    // to 0.
    EXPECT_EQ(record->viewport.id(), 0x1234u);
    sendText(made, "deactivate 0");
    EXPECT_EQ(record->flags & WORLD_CREATURE_ACTIVE, 0u);
    EXPECT_EQ(record->viewport.id(), 0u);
    EXPECT_EQ(ask(made, 7), 4);
    EXPECT_EQ(ask(made, 8), 1);
    EXPECT_EQ(ask(made, 9), 0);
    EXPECT_EQ(ask(made, 10), 1);
    EXPECT_EQ(ask(made, 28), 0);
}

TEST_F(Human, ControlReadsTheControllersAxesOnlyWhileActive) {
    human();
    Resource* control = controller();
    // Set before activation on purpose: the first control call must ask for none of them and leave
    // the values at 0.
    controls->axes = {{1, 127}, {2, -127}, {4, 64}, {6, -32}, {3, 99}};
    type()->control(record, 0.02f);
    EXPECT_TRUE(controls->asked.empty());
    EXPECT_EQ(record->control.turn, 0.0f);
    EXPECT_EQ(record->control.stance, 0);

    activate(control, 0);
    struct Row {
        int32_t axis5;
        int stance;
    };
    // The middle stance 1 covers -12 to 12; 13 and above gives 2, -13 and below gives 0. A centred
    // axis thus gives 1, while the 0 seen before activation is the untouched value.
    const Row rows[] = {{127, 2}, {13, 2}, {12, 1}, {0, 1}, {-12, 1}, {-13, 0}, {-127, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.axis5);
        controls->axes[5] = row.axis5;
        controls->asked.clear();
        type()->control(record, 0.02f);
        // Every call asks for all six axes once, in this order; the list is emptied for each row
        // so that calls do not add up.
        EXPECT_EQ(controls->asked, (std::vector<int>{4, 5, 6, 1, 2, 3}));
        EXPECT_EQ(record->control.stance, row.stance);
    }
    EXPECT_FLOAT_EQ(record->control.turn, -1.0f);
    EXPECT_FLOAT_EQ(record->control.tilt, 1.0f);
    // Side and forward have the opposite sign of their axes, scaled by 127: 64 on axis 4 gives
    // -64/127, and -32 on axis 6 gives 32/127. The 99 on axis 3 shows up in none of these four
    // values.
    EXPECT_FLOAT_EQ(record->control.side, -64.0f / 127.0f);
    EXPECT_FLOAT_EQ(record->control.forward, 32.0f / 127.0f);
}

} // namespace
