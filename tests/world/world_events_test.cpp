/*
 * Checks where a sent event ends up: at the target's own type, at listeners through the
 * notification nodes on the target, or in a script method. Native deliveries are read back from
 * slot_log through deliveries(), script ones from script_calls. The forwarding tests hang nodes on
 * one source object and count both the deliveries and the nodes left afterwards. The script tests
 * send to an object with a script instance and look at the method chosen and its arguments.
 */
#include "platform/sys_token.h"
#include "tests/world/WorldTest.h"
#include "world/GameRef.h"
#include "world/world_events.h"

namespace {

using WorldEvents = WorldTest;

struct Delivery {
    uint32_t object;
    uint32_t code;
    int32_t argument;
    uint32_t sender;
};

// Picks the slot 11 calls out of slot_log in the order they were made, so a source's own delivery
// comes before the forwarded ones. The log is not emptied here: a test that sends a second round
// has to clear it first.
std::vector<Delivery> deliveries() {
    std::vector<Delivery> out;
    for (const SlotCall& call : slot_log) {
        if (call.slot == 11) {
            out.push_back({call.object, call.code, call.argument, call.sender});
        }
    }
    return out;
}

class Forwarding : public WorldEvents {
public:
    void SetUp() override {
        WorldEvents::SetUp();
        type = nativeType(&typeRecord);
        source = object(typeRecord);
        listener = object(typeRecord);
        sender = object(typeRecord);
        // The listener accepts every code, so a delivery it lacks was held back by the node or the
        // walk. The source keeps its initial mask, and tests that want it to receive events
        // themselves set one.
        data(listener).eventMask = 0xFFFFFFFFu;
    }
    int nodes() {
        int n = 0;
        for (T_ListNode* at = data(source).notifications.first(); at != nullptr; at = at->next()) {
            ++n;
        }
        return n;
    }

    Resource* typeRecord = nullptr;
    RecordingType* type = nullptr;
    Resource* source = nullptr;
    Resource* listener = nullptr;
    Resource* sender = nullptr;
};

TEST_F(Forwarding, TheMaskedCodeReachesTheTypeAndForwardingRunsEitherWay) {
    data(source).eventMask = 16;
    GameRef::addNotification(ref(source), ref(listener), 0xFFFF, 0, 0, nullptr);
    // The high bits of the sent code do not reach the type: 0x30000010 arrives as 0x10, which is
    // 16.
    world_game.sendEvent(ref(source), nullptr, 0x30000010u, 9, nullptr);
    std::vector<Delivery> got = deliveries();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].object, source->id);
    EXPECT_EQ(got[0].code, 16u);
    // Forwarded without a sender: the source is named as sender.
    EXPECT_EQ(got[1].object, listener->id);
    EXPECT_EQ(got[1].sender, source->id);
    slot_log.clear();
    // An empty mask silences only the source's own type; its node still forwards, so the
    // listener's delivery is now the first and only one.
    data(source).eventMask = 0;
    world_game.sendEvent(ref(source), nullptr, 16, 9, nullptr);
    got = deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].object, listener->id);
}

// One node and what two identical events do to it. The seen fields and senderIsSource are compared
// only when forwards is above 0; in the other rows they are fillers.
struct ForwardRow {
    uint32_t mask;
    uint32_t code;
    bool withSender;
    int forwards; // deliveries to the listener after two events
    uint32_t seenCode;
    int32_t seenArgument;
    bool senderIsSource;
    int nodesLeft;
};

TEST_F(Forwarding, NodeMasksAndCodeWords) {
    static const ForwardRow rows[] = {
        // One command is forwarded, then the node goes.
        {0x80000010u, 0, false, 1, 16, 9, true, 0},
        // Sender-less events only, as coming from the source.
        {0x40000010u, 0, false, 2, 16, 9, true, 1},
        {0x40000010u, 0, true, 0, 0, 0, false, 1},
        // With bit 31 as well the node goes on its first match either way.
        {0xC0000010u, 0, true, 0, 0, 0, false, 0},
        {0xC0000010u, 0, false, 1, 16, 9, true, 0},
        // A code word of 5 with the stored argument.
        {0x10u, 0x10000005u, true, 2, 5, 77, false, 1},
    };
    for (const ForwardRow& row : rows) {
        SCOPED_TRACE(row.mask);
        slot_log.clear();
        // A node surviving from the row before would forward as well and spoil the counts. The
        // loop ends because deleting a node unlinks it from the list.
        while (T_ListNode* node = data(source).notifications.first()) {
            delete node;
        }
        GameRef::addNotification(ref(source), ref(listener), row.mask, row.code, 77, nullptr);
        // Two events tell a lasting node from one that goes on its first match: 2 forwards against
        // 1. The event carries 16 and 9 while the node stores 77, so the argument seen shows which
        // of the two was passed on.
        for (int i = 0; i < 2; ++i) {
            world_game.sendEvent(ref(source), row.withSender ? &ref(sender) : nullptr, 16, 9,
                                 nullptr);
        }
        std::vector<Delivery> got = deliveries();
        ASSERT_EQ(static_cast<int>(got.size()), row.forwards);
        if (row.forwards > 0) {
            EXPECT_EQ(got[0].code, row.seenCode);
            EXPECT_EQ(got[0].argument, row.seenArgument);
            EXPECT_EQ(got[0].sender, row.senderIsSource ? source->id : sender->id);
        }
        EXPECT_EQ(nodes(), row.nodesLeft);
    }
}

TEST_F(Forwarding, ACycleStopsAfterSixteenNestedForwards) {
    // The source has to accept the code too, or the forwards coming back to it would be missing
    // from the log.
    data(source).eventMask = 0xFFFFFFFFu;
    GameRef::addNotification(ref(source), ref(listener), 16, 0, 0, nullptr);
    GameRef::addNotification(ref(listener), ref(source), 16, 0, 0, nullptr);
    world_game.sendEvent(ref(source), nullptr, 16, 0, nullptr);
    // The 1 is the source's own delivery; each nested forward up to the limit adds one more.
    EXPECT_EQ(deliveries().size(), 1u + WORLD_MAX_FORWARD_DEPTH);
}

// A handler that removes the node the walk holds next: the node is emptied,
// not called, and deleted when the walk ends.
TEST_F(Forwarding, RemovingTheNextNodeInAHandlerIsSafe) {
    Resource* other = object(typeRecord);
    data(other).eventMask = 0xFFFFFFFFu;
    GameRef::addNotification(ref(source), ref(listener), 16, 0, 0, nullptr);
    GameRef::addNotification(ref(source), ref(other), 16, 0, 0, nullptr);
    // The hook runs inside sendEvent, while the source's nodes are being walked and the node for
    // other is still to come.
    type->hook = [&](const SlotCall& call) {
        if (call.slot == 11 && call.object == listener->id) {
            EXPECT_EQ(GameRef::remNotification(ref(source), ref(other), 0), 1);
        }
    };
    world_game.sendEvent(ref(source), nullptr, 16, 0, nullptr);
    std::vector<Delivery> got = deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].object, listener->id);
    // Counted after the walk, when the emptied node is gone and the listener's remains. A second
    // removal therefore finds nothing and answers 0.
    EXPECT_EQ(nodes(), 1);
    EXPECT_EQ(GameRef::remNotification(ref(source), ref(other), 0), 0);
}

TEST_F(Forwarding, RemNotificationTakesOnlyTheFirstOfTwoIdenticalNodes) {
    GameRef::addNotification(ref(source), ref(listener), 16, 3, 0, nullptr);
    GameRef::addNotification(ref(source), ref(listener), 16, 3, 0, nullptr);
    // The last argument has to equal the code word the node was added with, here 3.
    EXPECT_EQ(GameRef::remNotification(ref(source), ref(listener), 3), 1);
    world_game.sendEvent(ref(source), nullptr, 16, 0, nullptr);
    EXPECT_EQ(deliveries().size(), 1u);
    EXPECT_EQ(nodes(), 1);
}

TEST_F(Forwarding, EventMasks) {
    // Both calls answer the mask that results: 0x11 with bit 0x1 cleared leaves 0x10. An empty
    // reference answers 0.
    EXPECT_EQ(GameRef::setEventMask(ref(source), 0x11), 0x11u);
    EXPECT_EQ(GameRef::clearEventMask(ref(source), 0x1), 0x10u);
    ResourceRef empty;
    EXPECT_EQ(GameRef::setEventMask(empty, 1), 0u);
}

class ScriptDelivery : public WorldEvents {
public:
    void SetUp() override {
        WorldEvents::SetUp();
        target = object(typeWith(nullptr), true);
        data(target).eventMask = 0xFFFFFFFFu;
    }
    Resource* target = nullptr;
};

TEST_F(ScriptDelivery, OnlyALiveTextTokenBecomesAText) {
    world_game.sendTextEvent(ref(target), nullptr, 16, "go 1", "onCommand");
    // A stored integer, or a token of another kind, is no text.
    int32_t other = sys_token_of(this, TOKEN_OTHER);
    world_game.sendEvent(ref(target), nullptr, 16, other, nullptr);
    // Dropped only after the send, so the token is live when looked up and it is its kind that
    // keeps it from becoming a text.
    sys_token_drop(this);
    ASSERT_EQ(script_calls.calls.size(), 2u);
    EXPECT_EQ(script_calls.calls[0].method, "onCommand");
    // Without a method name the event goes to handleEvent. The third argument is still passed as
    // an object, a null one, so the script gets three arguments either way.
    EXPECT_EQ(script_calls.calls[1].method, "handleEvent");
    for (const ScriptCall& call : script_calls.calls) {
        ASSERT_EQ(call.arguments.size(), 3u);
        EXPECT_EQ(call.arguments[0].object, nullptr); // no sender
        EXPECT_EQ(call.arguments[1].integer, 16);
        EXPECT_EQ(call.arguments[2].tag, WORLD_ARG_OBJECT);
    }
    EXPECT_STREQ(scripts()->stringText(script_calls.calls[0].arguments[2].object), "go 1");
    EXPECT_EQ(script_calls.calls[1].arguments[2].object, nullptr);
}

TEST_F(ScriptDelivery, AHotkeyReachesHandleEventWithTheInstanceAlone) {
    Instance* key = world_new_script_object(scripts(), "Hotkey");
    int token = sys_token_of(key, TOKEN_INSTANCE);
    // The method name "other" has no effect for this code, and neither sender nor code is passed
    // along.
    world_game.sendEvent(ref(target), nullptr, WORLD_EVENT_HOTKEY, token, "other");
    sys_token_drop(key);
    ASSERT_EQ(script_calls.calls.size(), 1u);
    EXPECT_EQ(script_calls.calls[0].method, "handleEvent");
    ASSERT_EQ(script_calls.calls[0].arguments.size(), 1u);
    EXPECT_EQ(script_calls.calls[0].arguments[0].object, key);
}

TEST_F(ScriptDelivery, ContactCodesDeliverNothingWithoutAContactRecord) {
    for (uint32_t code : {1u, 4u, 32u, 64u}) {
        // No contact was registered under 12345. Unlike code 16, which still calls handleEvent
        // with a null object, these codes then make no call at all.
        world_game.sendEvent(ref(target), nullptr, code, 12345, nullptr);
    }
    EXPECT_TRUE(script_calls.calls.empty());
}

TEST_F(ScriptDelivery, ATargetThatIsNoGameObjectGetsNothing) {
    Resource* type = record(UC_TGAME);
    // The answer is 1 although nothing was delivered, so it cannot be read as a sign of delivery.
    EXPECT_EQ(world_game.sendEvent(ref(type), nullptr, 16, 0, nullptr), 1);
    ResourceRef empty;
    EXPECT_EQ(world_game.sendEvent(empty, nullptr, 16, 0, nullptr), 1);
    EXPECT_TRUE(script_calls.calls.empty());
}

} // namespace
