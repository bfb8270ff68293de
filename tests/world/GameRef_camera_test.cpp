/*
 * Checks the text commands that GameRef::commandCamera sends to a camera object. A hook on the
 * object's native type turns each command's token back into text and stores it with its sender.
 * The tests compare whole lists, so a wrong order or an extra command fails too.
 */
#include "platform/Vector3.h"
#include "platform/sys_token.h"
#include "tests/world/WorldTest.h"
#include "world/GameRef.h"

#include <string>
#include <vector>

namespace {

// A camera object that keeps every text command it is sent, with its sender.
class GameRefCamera : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        Resource* typeRecord = nullptr;
        RecordingType* type = nativeType(&typeRecord);
        camera = object(typeRecord);
        data(camera).eventMask = 0xFFFFFFFFu;
        type->hook = [this](const SlotCall& call) {
            if (call.slot == 11 && call.code == 16) {
                auto* text = static_cast<const char*>(sys_token_get(call.argument, TOKEN_TEXT));
                // Copied during the call, so the list does not depend on the token afterwards; "?"
                // marks a token that did not resolve.
                texts.push_back(text != nullptr ? text : "?");
                senders.push_back(call.sender);
            }
        };
    }

    Resource* camera = nullptr;
    std::vector<std::string> texts;
    std::vector<uint32_t> senders;
};

TEST_F(GameRefCamera, LookMoveAndZoomAreSentInOrderWithoutSender) {
    ResourceRef targetRef; // named by its id, which need not resolve
    targetRef.setId(0x10042);
    Vector3 point = {1.0f, 2.0f, 3.0f};
    Vector3 direction = {0.0f, 0.0f, 1.0f};
    GameRef::commandCamera(ref(camera), targetRef, &point, &point, 4.0f, &direction, 30.0f, 0.5f);
    const std::vector<std::string> expected = {
        "look 0x10042 1.0,2.0,3.0 0,0,0 0.5",
        "move 0x10042 1.0,2.0,3.0 4.0 0.0,0.0,1.0",
        "zoom 30.0",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(senders, std::vector<uint32_t>(3, 0u));

    texts.clear();
    // Each command has its own switch: no look without the first point, no move without the
    // second, no zoom at 0 or below. Without a direction the move text ends after the 4.0.
    GameRef::commandCamera(ref(camera), targetRef, nullptr, &point, 4.0f, nullptr, 0.0f, 0.0f);
    EXPECT_EQ(texts, std::vector<std::string>{"move 0x10042 1.0,2.0,3.0 4.0"});
    texts.clear();
    GameRef::commandCamera(ref(camera), targetRef, nullptr, nullptr, 0.0f, nullptr, 0.0f, 0.0f);
    GameRef::commandCamera(ref(camera), targetRef, nullptr, nullptr, 0.0f, nullptr, -1.0f, 0.0f);
    EXPECT_TRUE(texts.empty());
}

} // namespace
