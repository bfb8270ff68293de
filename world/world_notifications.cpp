/*
 * Maintains what a game object wants to hear about: its list of notification nodes and its event
 * mask. Each operation first acquires the object's data and answers 0 when that fails. Adding
 * hands a filled node to the list, while removing only empties the node's handle.
 */
#include "resources/GameInstanceData.h"
#include "world/GameRef.h"
#include "world/world_events.h"
#include "world/world_object.h"

#include <new>

NotificationNode::~NotificationNode() {
    if ((code & WORLD_OWNED_BLOCK) != 0) {
        world_free_owned_block(argument);
    }
    world_free_method_name(method);
}

int GameRef::addNotification(ResourceRef& object, ResourceRef& target, uint32_t mask, uint32_t code,
                             int32_t argument, const char* method) {
    GameInstanceData* data = world_acquire_object(object);
    if (data == nullptr) {
        return 0;
    }
    NotificationNode* node = new (std::nothrow) NotificationNode;
    if (node == nullptr) {
        return 0;
    }
    node->method = world_copy_method_name(method);
    // Null is a valid method, so only a null copy of a given name is a failure. The node's code is
    // still 0 here, so deleting it leaves the argument's block unfreed.
    if (method != nullptr && node->method == nullptr) {
        delete node;
        return 0;
    }
    node->ref.assign(target);
    node->mask = mask;
    node->code = code;
    node->argument = argument;
    data->notifications.append(node);
    return 1;
}

// The node is only emptied: a forwarding walk of the list may hold it as its
// next node, and the walk deletes dead nodes itself.
int GameRef::remNotification(ResourceRef& object, ResourceRef& target, uint32_t code) {
    GameInstanceData* data = world_acquire_object(object);
    if (data == nullptr) {
        return 0;
    }
    for (T_ListNode* at = data->notifications.first(); at != nullptr; at = at->next()) {
        NotificationNode* node = static_cast<NotificationNode*>(at);
        // Dead nodes have id 0, so the first test keeps an empty target from matching them. The
        // whole code word must be equal, flag bits included. Only the first match goes: a
        // notification added twice has to be removed twice.
        if (node->ref.id() != 0 && node->ref.id() == target.id() && node->code == code) {
            node->ref.release();
            return 1;
        }
    }
    return 0;
}

uint32_t GameRef::setEventMask(ResourceRef& object, uint32_t mask) {
    GameInstanceData* data = world_acquire_object(object);
    if (data == nullptr) {
        return 0;
    }
    // Bits are only added: 0x24 over a mask of 0x01 gives 0x25.
    data->eventMask |= mask;
    return data->eventMask;
}

uint32_t GameRef::clearEventMask(ResourceRef& object, uint32_t mask) {
    GameInstanceData* data = world_acquire_object(object);
    if (data == nullptr) {
        return 0;
    }
    data->eventMask &= ~mask;
    return data->eventMask;
}
