// The hotkey table through the Input natives: keyboard hotkeys pressed with
// SDL key events, axis hotkeys on the controller of a stand-in player, events
// to a native target (recorded) and to a script target (HotkeyTarget).
#include "bindings/bind_statics.h"
#include "platform/sys_input.h"
#include "tests/bindings/ControllerType.h"
#include "tests/bindings/GameObjectsTest.h"
#include "tests/support/InputEvents.h"
#include "world/world_events.h"

namespace {

// Keyboard controls: the scan codes of A, S and F.
constexpr int KEY_A = 0x1E;
constexpr int KEY_S = 0x1F;
constexpr int KEY_F = 0x21;

SDL_Scancode scancode_of(int key) {
    switch (key) {
    case KEY_A:
        return SDL_SCANCODE_A;
    case KEY_S:
        return SDL_SCANCODE_S;
    default:
        return SDL_SCANCODE_F;
    }
}

class Hotkeys : public GameObjectsTest {
public:
    void SetUp() override {
        GameObjectsTest::SetUp();
        ASSERT_EQ(sys_input_init(), 0);
        player = new ControllerType;
        playerObject = gameObject(player, nullptr, WORLD_EVENT_HOTKEY);
        playerRef = handleObject("GameRef", playerObject);
    }
    void TearDown() override {
        for (int key : {KEY_A, KEY_S, KEY_F}) {
            push_key(scancode_of(key), false);
        }
        sys_input_poll();
        sys_input_shutdown();
        GameObjectsTest::TearDown();
    }

    Answer input(const char* method, const std::vector<Value>& arguments = {}) {
        return callOn("Inputs", method, arguments);
    }
    Value ref(Instance* object) { return objectValue(object, "LGameRef;"); }
    Value osdValue(Instance* osd) { return objectValue(osd, "LOsd;"); }

    // A new Hotkey filed for code with flags at target (the player unless
    // given), of the display osd.
    Instance* create(int code, int flags, Instance* osd = nullptr, Instance* target = nullptr,
                     int* number = nullptr) {
        Instance* hotkey = scriptObject("Hotkey");
        int filed =
            input("createHotkey", {intValue(code), intValue(flags), objectValue(hotkey, "LHotkey;"),
                                   ref(target != nullptr ? target : playerRef), osdValue(osd)})
                .integer;
        EXPECT_GT(filed, 0);
        if (number != nullptr) {
            *number = filed;
        }
        return hotkey;
    }
    static void key(int code, bool down) { push_key(scancode_of(code), down); }
    // One frame: the devices are read, then the hotkeys checked for object
    // (the player unless given) with the display osd. Result: the Hotkey
    // objects the player's type received in the frame, in order.
    std::vector<Instance*> frame(Instance* osd = nullptr, Instance* object = nullptr,
                                 bool withObject = true) {
        sys_input_poll();
        const size_t before = player->events.size();
        input("checkHotkeys", {ref(withObject ? (object != nullptr ? object : playerRef) : nullptr),
                               osdValue(osd)});
        std::vector<Instance*> fired;
        for (size_t i = before; i < player->events.size(); ++i) {
            EXPECT_EQ(player->events[i].code, static_cast<uint32_t>(WORLD_EVENT_HOTKEY));
            fired.push_back(
                static_cast<Instance*>(sys_token_get(player->events[i].argument, TOKEN_INSTANCE)));
        }
        return fired;
    }
    using Fired = std::vector<Instance*>;

    ControllerType* player = nullptr;
    Resource* playerObject = nullptr;
    Instance* playerRef = nullptr;
};

// 511 entries, numbered from 1; numbers outside 1 to 511 delete nothing,
// and a deleted number is the next one given.
TEST_F(Hotkeys, TheTableHoldsFiveHundredElevenNumberedFromOne) {
    auto another = [&] {
        return input("createHotkey",
                     {intValue(KEY_A), intValue(2), objectValue(nullptr, "LHotkey;"),
                      ref(playerRef), osdValue(nullptr)})
            .integer;
    };
    for (int n = 1; n < BIND_HOTKEY_COUNT; ++n) {
        ASSERT_EQ(another(), n);
    }
    EXPECT_EQ(another(), 0);
    for (int number : {0, 512, -1, 100000}) {
        input("deleteHotkey", {intValue(number)});
        EXPECT_EQ(another(), 0) << number;
    }
    input("deleteHotkey", {intValue(7)});
    EXPECT_EQ(bind_statics->hotkeys[7].flags, 0);
    EXPECT_EQ(bind_statics->hotkeys[7].target.id(), 0u);
    EXPECT_EQ(another(), 7);
    EXPECT_EQ(bind_statics->hotkeys[0].flags, 0);
}

// A hotkey fires once per press, and one created or flushed while its key is
// held only after the key was released.
TEST_F(Hotkeys, AHotkeyFiresOncePerPressAndOnlyAfterARelease) {
    key(KEY_A, true);
    sys_input_poll();
    Instance* a = create(KEY_A, 2);
    static const struct {
        const char* step;
        bool down;
        bool flush; // flushHotkeys before the frame
        bool fires;
    } kSteps[] = {
        {"held since creation", true, false, false},
        {"released", false, false, false},
        {"pressed", true, false, true},
        {"still held", true, false, false},
        {"released again", false, false, false},
        {"pressed again", true, false, true},
        {"released for the flush", false, false, false},
        {"pressed and flushed", true, true, false},
        {"held after the flush", true, false, false},
        {"released after the flush", false, false, false},
        {"pressed after the flush", true, false, true},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.step);
        key(KEY_A, step.down);
        if (step.flush) {
            sys_input_poll();
            input("flushHotkeys");
        }
        EXPECT_EQ(frame(), step.fires ? Fired{a} : Fired{});
    }
}

// Of two newly pressed in one call the lower number fires; the other is
// latched and fires on its next press.
TEST_F(Hotkeys, TwoPressedInOneCallTheLowerNumberFires) {
    Instance* a = create(KEY_A, 2);
    Instance* s = create(KEY_S, 2);
    EXPECT_EQ(frame(), Fired{});
    key(KEY_A, true);
    key(KEY_S, true);
    EXPECT_EQ(frame(), Fired{a});
    EXPECT_EQ(frame(), Fired{});
    key(KEY_S, false);
    EXPECT_EQ(frame(), Fired{});
    key(KEY_S, true);
    EXPECT_EQ(frame(), Fired{s});
}

// An entry of a display is polled only with that display (its latch keeps
// its state meanwhile); an entry of none always.
TEST_F(Hotkeys, AnEntryOfADisplayIsPolledOnlyWithThatDisplay) {
    Instance* menu = scriptObject("Osd");
    Instance* other = scriptObject("Osd");
    Instance* a = create(KEY_A, 2, menu);
    Instance* s = create(KEY_S, 2);
    EXPECT_EQ(frame(menu), Fired{});
    key(KEY_A, true);
    EXPECT_EQ(frame(), Fired{});
    EXPECT_EQ(frame(other), Fired{});
    EXPECT_EQ(frame(menu), Fired{a});
    key(KEY_S, true);
    EXPECT_EQ(frame(other), Fired{s});
}

// Axis entries read the controller of the object checked; with flags 3 the
// keyboard control decides. An object without a controller, and no object,
// leave axis entries at 0 while keyboard entries still fire.
TEST_F(Hotkeys, AxisEntriesReadTheControllerAndTheKeyboardWinsWithFlagsThree) {
    // Axis 30 follows key F; the keyboard control 30 is key A.
    ASSERT_GT(player->controls.mapAxis(KEY_A, 0, KEY_F, 0.0f, 1.0f, 0.0f, 1.0f), 0);
    Instance* axis = create(KEY_A, 1);
    Instance* both = create(KEY_A, 3);
    EXPECT_EQ(frame(), Fired{});
    key(KEY_F, true);
    EXPECT_EQ(frame(), Fired{axis});
    key(KEY_F, false);
    EXPECT_EQ(frame(), Fired{});
    key(KEY_A, true);
    EXPECT_EQ(frame(), Fired{both});
    key(KEY_A, false);
    EXPECT_EQ(frame(), Fired{});

    auto* plain = new ControllerType;
    plain->answers = false;
    Instance* bystander = handleObject("GameRef", gameObject(plain));
    for (bool withObject : {true, false}) {
        SCOPED_TRACE(withObject ? "an object without a controller" : "no object");
        key(KEY_F, true);
        EXPECT_EQ(frame(nullptr, bystander, withObject), Fired{});
        key(KEY_A, true);
        EXPECT_EQ(frame(nullptr, bystander, withObject), Fired{both});
        key(KEY_F, false);
        key(KEY_A, false);
        EXPECT_EQ(frame(nullptr, bystander, withObject), Fired{});
    }
}

// The target's type gets event 0x100000 with the Hotkey's instance token; a
// script target's handleEvent gets the Hotkey alone, and only through its
// event mask.
TEST_F(Hotkeys, TheTargetReceivesTheHotkeyObject) {
    Class* targets = machine->lookupClass(nullptr, "HotkeyTarget");
    ASSERT_NE(targets, nullptr);
    Instance* scripted = handleObject(
        "GameRef", gameObject(nullptr, scriptObject("HotkeyTarget"), WORLD_EVENT_HOTKEY));
    Instance* deaf = handleObject("GameRef", gameObject(nullptr, scriptObject("HotkeyTarget"), 0));
    Instance* a = create(KEY_A, 2, nullptr, scripted);
    create(KEY_S, 2, nullptr, deaf);
    EXPECT_EQ(frame(), Fired{});
    key(KEY_A, true);
    key(KEY_S, true);
    EXPECT_EQ(frame(), Fired{});
    EXPECT_EQ(targets->getStatic("received")->getInt(), 1);
    EXPECT_EQ(targets->getStatic("last")->getInstance(), a);
    key(KEY_A, false);
    key(KEY_S, false);
    EXPECT_EQ(frame(), Fired{});
    key(KEY_S, true);
    EXPECT_EQ(frame(), Fired{});
    EXPECT_EQ(targets->getStatic("received")->getInt(), 1);
}

// The table keeps neither the Hotkey and Osd objects nor the script's
// handle: a collected Hotkey fires nothing (a live one pressed with it fires),
// a collected display matches no display, a target whose script handle was
// freed still receives its hotkeys, and a target that went receives nothing.
TEST_F(Hotkeys, CollectedObjectsAndFreedHandlesLeaveNothingBehind) {
    const int loose = input("createLoose", {intValue(KEY_A), intValue(2), ref(playerRef)}).integer;
    ASSERT_GT(loose, 0);
    Instance* kept = scriptObject("Hotkey");
    const int ofLooseOsd =
        input("createOfLooseOsd",
              {intValue(KEY_F), intValue(2), objectValue(kept, "LHotkey;"), ref(playerRef)})
            .integer;
    ASSERT_GT(ofLooseOsd, loose);
    Instance* s = create(KEY_S, 2);
    EXPECT_GE(machine->gc(), 2);
    machine->runFinalization();
    machine->clearAuxList();
    EXPECT_EQ(sys_token_get(bind_statics->hotkeys[loose].hotkey, TOKEN_INSTANCE), nullptr);
    EXPECT_EQ(sys_token_get(bind_statics->hotkeys[ofLooseOsd].osd, TOKEN_INSTANCE), nullptr);

    EXPECT_EQ(frame(), Fired{});
    key(KEY_A, true);
    key(KEY_S, true);
    key(KEY_F, true);
    EXPECT_EQ(frame(), Fired{s});
    EXPECT_EQ(frame(scriptObject("Osd")), Fired{});
    key(KEY_A, false);
    key(KEY_S, false);
    key(KEY_F, false);

    auto* held = new ControllerType;
    Resource* heldObject = gameObject(held, nullptr, WORLD_EVENT_HOTKEY);
    Instance* heldRef = handleObject("GameRef", heldObject);
    int number = 0;
    // The stale entry of key A is passed over, so this one fires.
    Instance* toHeld = create(KEY_A, 2, nullptr, heldRef, &number);
    input("deleteNative", {ref(heldRef)});
    ASSERT_EQ(vm_get_int_field_at(heldRef, 0), 0);
    EXPECT_EQ(frame(), Fired{});
    key(KEY_A, true);
    frame();
    ASSERT_EQ(held->events.size(), 1u);
    EXPECT_EQ(sys_token_get(held->events[0].argument, TOKEN_INSTANCE), toHeld);
    key(KEY_A, false);
    frame();
    ResourceRef going;
    going.bind(heldObject);
    world_game.queueDestroy(going);
    world_game.flushQueues();
    EXPECT_EQ(bind_statics->hotkeys[number].target.id(), 0u);
    key(KEY_A, true);
    EXPECT_EQ(frame(), Fired{});
    EXPECT_EQ(held->events.size(), 1u);
}

} // namespace
