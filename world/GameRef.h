#pragma once

#include <cstdint>

class ArgPack;
class ResourceRef;
struct Vector3;
struct Ypr;

// Bits of the code words of timers and notification nodes and of a
// notification node's mask; the low 28 bits are the event code.
constexpr uint32_t WORLD_EVENT_CODE_MASK = 0x0FFFFFFFu;
constexpr uint32_t WORLD_STORED_ARGUMENT = 1u << 28; // forward the stored argument
constexpr uint32_t WORLD_OWNED_BLOCK = 1u << 29;     // the argument is an owned block
constexpr uint32_t WORLD_SENDERLESS_ONLY = 1u << 30; // forward sender-less events only
constexpr uint32_t WORLD_ONE_SHOT = 1u << 31;        // remove after the first match / firing
// Longest script method name a node keeps.
constexpr int WORLD_METHOD_NAME_LENGTH = 255;

// The operations on a handle to a game object: its place and orientation,
// re-creation, timers, notifications, event masks, its network name and the
// commands that steer a camera object. Each resolves the handle first and
// gives its failure result when it does not resolve to a game object. Game
// thread only.
class GameRef {
public:
    // The object's answer to getInfo code 2 (given a token of out) when it is
    // not 0; otherwise out becomes the centre of the object's bound and the
    // result is 1. 0 when unresolved.
    static int32_t getPos(ResourceRef& object, Vector3& out);
    // The angles of the current rotation of the body of the physics instance
    // the object names for getInfo code 1 (given a token of a handle). 1 when
    // out was set; 0 without an instance or when its body is gone (the
    // instance is then queued for destruction).
    static int getOri(ResourceRef& object, Ypr& out);
    // The native type's reCreate (slot 6) with the object's record and pack.
    // 1; 0 when the object or its native type does not resolve.
    static int reCreate(ResourceRef& object, ArgPack* pack);
    // The network name {user id, local id} of the object's replicated node;
    // {0, -1} when it has none (or the node is in no session). 1 when named.
    static int getNetworkId(ResourceRef& object, int32_t out[2]);
    // Text commands (event 16, no sender) sent to this camera object, each at
    // once: "look" at the look-at point over lookTime, "move" to the move-to
    // point over moveTime (with its direction when given), and "zoom" when
    // zoom is above 0. The commands name target by id.
    static void commandCamera(ResourceRef& camera, ResourceRef& target, const Vector3* lookAt,
                              const Vector3* moveTo, float moveTime, const Vector3* direction,
                              float zoom, float lookTime);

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
