#pragma once

#include <cstdint>

class ResourceRef;

// Bits of the code words of timers and notification nodes and of a
// notification node's mask; the low 28 bits are the event code.
constexpr uint32_t WORLD_EVENT_CODE_MASK = 0x0FFFFFFFu;
constexpr uint32_t WORLD_STORED_ARGUMENT = 1u << 28; // forward the stored argument
constexpr uint32_t WORLD_OWNED_BLOCK = 1u << 29;     // the argument is an owned block
constexpr uint32_t WORLD_SENDERLESS_ONLY = 1u << 30; // forward sender-less events only
constexpr uint32_t WORLD_ONE_SHOT = 1u << 31;        // remove after the first match / firing
// Longest script method name a node keeps.
constexpr int WORLD_METHOD_NAME_LENGTH = 255;

// The operations on a handle to a game object that timers, notifications and
// event masks need. Each resolves the handle first and gives its failure
// result when it does not resolve to a game object. Game thread only.
class GameRef {
public:
    // Appends a timer for object due at the physics time due (period 0).
    // Result 1; 0 when unresolved or the node cannot be made.
    static int addTimer(ResourceRef& object, float due, uint32_t code, int32_t argument,
                        const char* method);
    // Appends a notification node to object's list: target is told of the
    // events that match mask. Result 1; 0 when unresolved or no node.
    static int addNotification(ResourceRef& object, ResourceRef& target, uint32_t mask,
                               uint32_t code, int32_t argument, const char* method);
    // Empties the first node whose target id and code word match (the walk
    // of the list deletes it). Result 1, or 0 when none matches.
    static int remNotification(ResourceRef& object, ResourceRef& target, uint32_t code);
    // OR or clear mask into the object's event mask; result: the new mask
    // (0 when unresolved).
    static uint32_t setEventMask(ResourceRef& object, uint32_t mask);
    static uint32_t clearEventMask(ResourceRef& object, uint32_t mask);
};

// A copy of name cut to WORLD_METHOD_NAME_LENGTH characters (null for null),
// freed with world_free_method_name.
char* world_copy_method_name(const char* name);
void world_free_method_name(char* name);
// A block owned by a node: allocated with sys_alloc and passed as its token
// (TOKEN_OTHER); frees it and drops the token. A stale token frees nothing.
void world_free_owned_block(int32_t token);
