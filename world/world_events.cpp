#include "world/world_events.h"

#include "platform/sys_token.h"
#include "resources/GameInstanceData.h"
#include "world/GameRef.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/world_object.h"

#include <cstring>
#include <new>

namespace {

// Notification lists being walked now, outermost first. A list walked more
// than once (forwards nest) has its dead nodes deleted only when its
// outermost walk ends, so that no walk is left holding a deleted node.
// Walks also nest through handlers that send events of their own; past this
// many no further walk starts.
constexpr int kMaxWalks = 64;
const T_List* walks[kMaxWalks];
int walkCount = 0;
int forwardDepth = 0;

bool walked_outside(const T_List* list) {
    for (int i = 0; i < walkCount - 1; ++i) {
        if (walks[i] == list) {
            return true;
        }
    }
    return false;
}

bool is_empty(const ResourceRef& handle) {
    return handle.id() == 0 && handle.target() == nullptr;
}

void sweep_dead(T_List& list) {
    T_ListNode* next = nullptr;
    for (T_ListNode* at = list.first(); at != nullptr; at = next) {
        next = at->next();
        if (is_empty(static_cast<NotificationNode*>(at)->ref)) {
            delete at;
        }
    }
}

void forward(GameWorld& world, ResourceRef& target, GameInstanceData* data, ResourceRef* sender,
             uint32_t code, int32_t argument) {
    T_List& list = data->notifications;
    Resource* record = target.getResource();
    if (walkCount >= kMaxWalks) {
        return;
    }
    walks[walkCount++] = &list;
    T_ListNode* next = nullptr;
    for (T_ListNode* at = list.first(); at != nullptr; at = next) {
        next = at->next();
        NotificationNode* node = static_cast<NotificationNode*>(at);
        if (is_empty(node->ref) || (code & node->mask) == 0 ||
            forwardDepth >= WORLD_MAX_FORWARD_DEPTH) {
            continue;
        }
        uint32_t forwardCode = (node->code & WORLD_EVENT_CODE_MASK) != 0
                                   ? node->code & WORLD_EVENT_CODE_MASK
                                   : code & WORLD_EVENT_CODE_MASK;
        int32_t forwardArgument =
            (node->code & WORLD_STORED_ARGUMENT) != 0 ? node->argument : argument;
        ResourceRef to;
        to.assign(node->ref);
        // A one-shot node is marked before it forwards, so a cycle back to
        // this list cannot match it again.
        if ((node->mask & WORLD_ONE_SHOT) != 0) {
            node->ref.release();
        }
        ++forwardDepth;
        if (sender == nullptr) {
            world.dispatchEvent(to, &target, forwardCode, forwardArgument, node->method);
        } else if ((node->mask & WORLD_SENDERLESS_ONLY) == 0) {
            world.dispatchEvent(to, sender, forwardCode, forwardArgument, node->method);
        }
        --forwardDepth;
        // A handler that let the target go ends the walk: its list went with it.
        Resource* now = target.getResource();
        if (now != record || !now->isLoaded()) {
            --walkCount;
            return;
        }
    }
    bool outermost = !walked_outside(&list);
    --walkCount;
    if (outermost) {
        sweep_dead(list);
    }
}

} // namespace

int GameWorld::dispatchEvent(ResourceRef& target, ResourceRef* sender, uint32_t code,
                             int32_t argument, const char* method) {
    ResourceRef handle;
    handle.assign(target);
    GameInstanceData* data = world_acquire_object(handle);
    if (data == nullptr) {
        return 1;
    }
    if ((code & data->eventMask) != 0) {
        if (data->nativeInstance != nullptr) {
            if (GameType* type = world_native_type_of(data)) {
                type->handleEvent(data->nativeInstance, sender, code & WORLD_EVENT_CODE_MASK,
                                  argument);
            }
        } else {
            world_deliver_script_event(handle, sender, code, argument, data, method);
        }
        // The handler may have let the object go.
        data = world_acquire_object(handle);
        if (data == nullptr) {
            return 1;
        }
    }
    forward(*this, handle, data, sender, code, argument);
    return 1;
}

int GameWorld::sendEvent(ResourceRef& target, ResourceRef* sender, uint32_t code, int32_t argument,
                         const char* method) {
    return dispatchEvent(target, sender, code, argument, method);
}

// The text is copied so that its token belongs to this dispatch alone: a
// nested send of the same text cannot drop it early.
int GameWorld::sendTextEvent(ResourceRef& target, ResourceRef* sender, uint32_t code,
                             const char* text, const char* method) {
    if (text == nullptr) {
        return dispatchEvent(target, sender, code, 0, method);
    }
    size_t length = strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy == nullptr) {
        return dispatchEvent(target, sender, code, 0, method);
    }
    memcpy(copy, text, length + 1);
    int32_t token = sys_token_of(copy, TOKEN_TEXT);
    int result = dispatchEvent(target, sender, code, token, method);
    sys_token_drop(copy);
    delete[] copy;
    return result;
}
