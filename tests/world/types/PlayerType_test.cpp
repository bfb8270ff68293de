// The player type: its load, creation and getInfo answers.
#include "platform/sys_input.h"
#include "resources/ResourceEngine.h"
#include "script/runtime/NativeEntry.h"
#include "tests/world/types/PlayerTest.h"

#include <cstring>

namespace {

using PlayerType_ = PlayerTest;

// Walks the machine's linked list of native entries and adds 1 for each whose class name is
// exactly LController;. The machine must not be null.
int controller_natives(JavaMachine* machine) {
    int count = 0;
    for (T_ListNode* node = machine->nativeList()->first(); node != nullptr; node = node->next()) {
        count += std::strcmp(static_cast<NativeEntry*>(node)->className, "LController;") == 0;
    }
    return count;
}

// Fixes an axis's value for this input frame.
void hold_axis(PlayerInstance* player, int axis, float value) {
    // The value and the frame stamp belong together: the stamp ties the value to the current
    // sys_input_frame, so the hold ends once that counter moves on.
    player->controls.axes[axis].value = value;
    player->controls.axes[axis].frame = sys_input_frame;
}

using PlayerLoads = WorldTest;

TEST_F(PlayerLoads, LoadsBindTheSoundsAndRegisterTheControllerNativesOncePerMachine) {
    PlayerType none;
    none.load(); // no machine yet: nothing to register with
    auto* first = new JavaMachine;
    world_game.machine = first;
    PlayerType a;
    a.load();
    uint32_t sound = res_engine.idInPackage("system.rpk", 9);
    // Without this check, two unresolved ids of 0 would compare equal below and hide a missing
    // sound.
    ASSERT_NE(sound, 0u);
    EXPECT_EQ(a.switchSound.id(), sound);
    EXPECT_EQ(a.nextSound.id(), sound);
    EXPECT_EQ(a.loadCount, 1);
    EXPECT_EQ(controller_natives(first), 3);
    PlayerType b;
    b.load();
    // A second type object on the same machine adds no entries, so the count stays at 3 instead of
    // reaching 6.
    EXPECT_EQ(controller_natives(first), 3);
    auto* second = new JavaMachine;
    world_game.machine = second;
    // This is b's second load, yet the new machine still gets its three entries: registration
    // depends on the machine, not on whether the type has loaded before.
    b.load();
    EXPECT_EQ(controller_natives(second), 3);
    EXPECT_EQ(controller_natives(first), 3);
    // The game's pointer is cleared before the machines are deleted, so it never refers to a freed
    // one.
    world_game.machine = nullptr;
    delete second;
    delete first;
}

TEST_F(PlayerType_, CreationReadsDeviceNumberAndSettings) {
    // Must be set before makePlayer, since the player copies its settings from the Config object
    // when it is created.
    vm_set_int_field(configObject, "player_display", 0x0201);
    Resource* made = makePlayer("2 0 1");
    PlayerInstance* p = player(made);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "Player1");
    EXPECT_EQ(p->device, 2);
    EXPECT_EQ(p->playerNumber, 1);
    EXPECT_EQ(p->team, 0);
    EXPECT_EQ(p->cameraDistance, 3.0f);
    EXPECT_EQ(p->damageMultiplier, 0.75f);
    EXPECT_EQ(p->displaySelectors, 0x0201u);
    EXPECT_EQ(p->flags & PLAYER_LOCAL_INPUT, PLAYER_LOCAL_INPUT);
    EXPECT_EQ(data(made).eventMask, 16u);
    EXPECT_EQ(p->targetCount, 0);
    EXPECT_EQ(p->viewIndex, 0);
}

TEST_F(PlayerType_, GetInfoAnswersTeamAxesDisplayAndTokens) {
    Resource* made = makePlayer();
    PlayerInstance* p = player(made);
    hold_axis(p, 5, -0.5f);
    hold_axis(p, 63, 1.0f);
    EXPECT_EQ(info(made, 8), 1);
    command(made, "team 3");
    EXPECT_EQ(info(made, 21), 3);
    struct Row {
        int axis;
        int answer;
    };
    // Code 25 scales an axis by 127 and cuts the fraction: -0.5 gives -63.5, answered as -63, and
    // 1.0 gives 127. Axis 63 is the last valid one; 64 and -1 answer 0, as do axes nobody holds.
    static const Row rows[] = {{5, -63}, {63, 127}, {2, 0}, {0, 0}, {64, 0}, {-1, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(info(made, 25, row.axis), row.answer) << row.axis;
    }
    EXPECT_EQ(info(made, 7), 0);
    EXPECT_EQ(info(made, 48), 0);

    // 27: the map; 67: the one float, which axis 0 leaves and 64 clears.
    EXPECT_EQ(sys_token_get(info(made, 27), TOKEN_AXIS_MAP), &p->controls);
    // Code 67 gives the unscaled value through a token. Later queries reuse the same float, so a
    // caller has to read it before asking for another axis.
    auto* value = static_cast<float*>(sys_token_get(info(made, 67, 5), TOKEN_AXIS_VALUE));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, -0.5f);
    EXPECT_EQ(sys_token_get(info(made, 67, 0), TOKEN_AXIS_VALUE), value);
    EXPECT_EQ(*value, -0.5f);
    info(made, 67, 64);
    EXPECT_EQ(*value, 0.0f);

    // A proxy answers with the received values, undivided.
    p->flags |= NI_REMOTE_PROXY;
    p->remoteAxes[2] = -64;
    EXPECT_EQ(info(made, 25, 2), -64);
    info(made, 67, 2);
    // The float was cleared just above, so -64 can only come from remoteAxes, converted without
    // dividing by 127.
    EXPECT_EQ(*value, -64.0f);
}

TEST_F(PlayerType_, GetInfo26BindsTheOutHandleToTheDisplayObject) {
    Resource* made = makePlayer();
    Resource* display = standIn();
    ResourceRef out;
    // The handle starts out bound to the player, so the id of 0 below proves that asking without a
    // display releases it rather than leaving it alone.
    out.bind(made);
    int token = sys_token_of(&out, TOKEN_RESOURCE);
    EXPECT_EQ(info(made, 26, token), 0);
    EXPECT_EQ(out.id(), 0u);
    EXPECT_EQ(info(made, 26), 0);
    command(made, "osd", display);
    EXPECT_EQ(info(made, 26, token), static_cast<int32_t>(display->id));
    EXPECT_EQ(out.target(), display);
    // The token refers to a local handle, so it is dropped before that handle goes out of scope.
    sys_token_drop(&out);
}

TEST_F(PlayerType_, TheMapTokenDiesWithThePlayer) {
    Resource* made = makePlayer();
    int token = info(made, 27);
    ASSERT_NE(sys_token_get(token, TOKEN_AXIS_MAP), nullptr);
    // The map lives inside the player's record, so unloading has to end its token too; a holder
    // then gets null instead of a pointer into a destroyed record.
    made->unload(1);
    EXPECT_EQ(sys_token_get(token, TOKEN_AXIS_MAP), nullptr);
}

} // namespace
