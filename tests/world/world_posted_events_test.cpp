// Posted text events wait for the next queue flush, go in the order posted
// with their own copy of the text, and skip a target that is gone.
#include "platform/sys_token.h"
#include "tests/world/WorldTest.h"
#include "world/world_posted_events.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class PostedEvents : public WorldTest {};

// Deliveries in order, each as the code, a space and the text, such as "16 one". It outlives a
// test, so the test clears it first.
std::vector<std::string> texts_seen;

TEST_F(PostedEvents, TheyWaitForTheFlushAndSkipTargetsThatAreGone) {
    Resource* typeRecord = nullptr;
    RecordingType* native = nativeType(&typeRecord);
    texts_seen.clear();
    native->hook = [](const SlotCall& call) {
        if (call.slot == 11) {
            // The argument is a token, turned back into text and copied during the call; "-" marks
            // a token without text.
            const char* text = static_cast<const char*>(sys_token_get(call.argument, TOKEN_TEXT));
            texts_seen.push_back(std::to_string(call.code) + " " + (text != nullptr ? text : "-"));
        }
    };
    Resource* first = object(typeRecord);
    Resource* second = object(typeRecord);
    data(first).eventMask = data(second).eventMask = 0xFFFF;
    ResourceRef a;
    a.bind(first);
    ResourceRef b;
    b.bind(second);
    char text[16];
    std::strcpy(text, "one");
    world_post_text_event(a, 16, text);
    // Overwrites the buffer after posting: a queue that kept the pointer would deliver "16 xxx".
    std::strcpy(text, "xxx");
    world_post_text_event(b, 16, "two");
    world_post_text_event(a, 32, "three");
    EXPECT_TRUE(texts_seen.empty());
    // Unloaded between post and flush, so "two" drops out and the other two keep their order.
    second->unload(1);
    world_game.flushQueues();
    EXPECT_EQ(texts_seen, (std::vector<std::string>{"16 one", "32 three"}));
    // A second flush adds nothing, so the first one emptied the queue.
    world_game.flushQueues();
    EXPECT_EQ(texts_seen.size(), 2u);
    world_post_text_event(a, 16, "dropped");
    world_drop_posted_events();
    world_game.flushQueues();
    EXPECT_EQ(texts_seen.size(), 2u);
}

} // namespace
