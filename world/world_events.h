#pragma once

#include "resources/RefNode.h"

#include <cstdint>

class GameInstanceData;

// Event codes (the low 28 bits of a code word).
enum WorldEventCode : uint32_t {
    WORLD_EVENT_COLLISION = 1,
    WORLD_EVENT_UNLOADED = 2,
    WORLD_EVENT_HIT = 4,
    WORLD_EVENT_COMMAND = 16,
    WORLD_EVENT_TOUCH = 32,
    WORLD_EVENT_TOUCH_ENDED = 64,
    WORLD_EVENT_TIMER = 128,
    WORLD_EVENT_NETWORK = 0x8000,
    WORLD_EVENT_GUI = 0x10000,
    WORLD_EVENT_HOTKEY = 0x100000,
};

// Forwards nest at most this deep, so that objects that notify each other of
// the same codes end.
constexpr int WORLD_MAX_FORWARD_DEPTH = 16;

// An entry of a game object's notification list: the object to tell (the
// handle), which events match (mask), what to forward (code word, stored
// argument) and the script method that receives it. A node whose handle is
// empty is dead; the outermost walk of its list deletes it. Deleting a node
// frees its owned block (code bit 29) and its method name.
class NotificationNode : public RefNode {
public:
    NotificationNode() = default;
    ~NotificationNode() override;

    uint32_t mask = 0;
    uint32_t code = 0;
    int32_t argument = 0;
    char* method = nullptr; // owned, at most 255 characters
};

// The script side of an event to a script-only object (or a native type's
// script forward): builds the arguments from the code and calls the method
// (or "handleEvent"). Codes 1, 4, 32 and 64 name the party of their contact
// or touch record whose owner is not the sender (without one: not the
// target), and deliver nothing when the argument names no live record; other
// texts arrive only from live text tokens.
void world_deliver_script_event(ResourceRef& target, ResourceRef* sender, uint32_t code,
                                int32_t argument, GameInstanceData* data, const char* method);
