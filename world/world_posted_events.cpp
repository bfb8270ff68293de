/*
 * Holds text events back in a first-in, first-out list until they can be sent. Posting copies the
 * handle and the text into a node, and delivery or dropping deletes it.
 */
#include "world/world_posted_events.h"

#include "platform/T_List.h"
#include "resources/ResourceRef.h"
#include "world/GameWorld.h"

#include <new>
#include <string>

namespace {

struct PostedEvent : public T_ListNode {
    ResourceRef target;
    int code = 0;
    std::string text;
};

T_List posted;

} // namespace

void world_post_text_event(const ResourceRef& target, int code, const char* text) {
    auto* event = new (std::nothrow) PostedEvent;
    if (event == nullptr) {
        return;
    }
    event->target.assign(target);
    event->code = code;
    // A std::string must not be built from a null pointer.
    event->text = text != nullptr ? text : "";
    posted.append(event);
}

void world_deliver_posted_events() {
    // The head is read anew each round, so events posted by a handler are delivered in this same
    // call.
    while (T_ListNode* node = posted.first()) {
        auto* event = static_cast<PostedEvent*>(node);
        // Unlinked before the send, so that a nested delivery cannot send it twice.
        node->unlink();
        if (event->target.getResource() != nullptr) {
            world_game.sendTextEvent(event->target, nullptr, static_cast<uint32_t>(event->code),
                                     event->text.c_str(), nullptr);
        }
        delete event;
    }
}

void world_drop_posted_events() {
    while (T_ListNode* node = posted.first()) {
        delete node;
    }
}
