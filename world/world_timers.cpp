/*
 * Queues timers on game objects and fires those due by physics time. addTimer appends a node that
 * owns its copy of the method name to the world's list; runTimers walks that list, dispatches due
 * events and deletes finished nodes, whose destructor releases what they own.
 */
#include "world/world_timers.h"

#include "physics/PhysicsWorld.h"
#include "platform/sys_memory.h"
#include "platform/sys_token.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/world_object.h"

#include <cstring>
#include <new>

// Null comes back both for a null name and for a failed allocation, so addTimer tests both
// pointers; a longer name is cut.
char* world_copy_method_name(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    size_t length = strnlen(name, WORLD_METHOD_NAME_LENGTH);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy != nullptr) {
        memcpy(copy, name, length);
        copy[length] = '\0';
    }
    return copy;
}

void world_free_method_name(char* name) {
    delete[] name;
}

void world_free_owned_block(int32_t token) {
    void* block = sys_token_get(token, TOKEN_OTHER);
    if (block != nullptr) {
        // Dropped before the free, so the token does not outlive its memory.
        sys_token_drop(block);
        sys_free(block);
    }
}

TimerNode::~TimerNode() {
    if ((code & WORLD_OWNED_BLOCK) != 0) {
        world_free_owned_block(argument);
    }
    world_free_method_name(method);
}

int GameRef::addTimer(ResourceRef& object, float due, uint32_t code, int32_t argument,
                      const char* method) {
    if (!world_is_game_instance(object.getResource())) {
        return 0;
    }
    TimerNode* node = new (std::nothrow) TimerNode;
    if (node == nullptr) {
        return 0;
    }
    node->method = world_copy_method_name(method);
    if (method != nullptr && node->method == nullptr) {
        // code is still 0 here, so the destructor leaves the caller's block alone.
        delete node;
        return 0;
    }
    node->ref.assign(object);
    node->due = due;
    node->period = 0.0f;
    node->code = code;
    node->argument = argument;
    world_game.timerList.append(node);
    ++world_game.timerCount;
    return 1;
}

void GameWorld::runTimers() {
    float now = phys_world->time;
    T_ListNode* next = nullptr;
    for (T_ListNode* at = timerList.first(); at != nullptr; at = next) {
        // Read first, since node may be deleted below.
        next = at->next();
        TimerNode* node = static_cast<TimerNode*>(at);
        // A timer whose target is gone is removed unfired, due or not.
        if (node->ref.id() == 0 && node->ref.target() == nullptr) {
            delete node;
            --timerCount;
            continue;
        }
        if (node->due > now) {
            continue;
        }
        dispatchEvent(node->ref, nullptr, node->code & WORLD_EVENT_CODE_MASK, node->argument,
                      node->method);
        if ((node->code & WORLD_ONE_SHOT) != 0) {
            delete node;
            --timerCount;
        } else {
            // Late timers catch up one firing per pass: at time 15, due 10 with period 2 fires in
            // three passes, reaching 16.
            node->due += node->period;
        }
    }
}
