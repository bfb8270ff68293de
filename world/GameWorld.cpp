/*
 * Runs registered objects through the control, drive and animate passes, keeps the poses of up to
 * two listeners and sets the time scale. registerObject asks an object which passes it wants and
 * appends one node for each; runPass later walks those nodes. Unregistering only empties a node,
 * and the walk deletes it when it gets there, so an object may unregister from inside its own
 * call. Listeners fill the first listenerCount slots without gaps, and refreshListeners copies
 * their poses from the physics bodies.
 */
#include "world/GameWorld.h"

#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "resources/GameInstanceData.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RefNode.h"
#include "resources/res_types.h"
#include "world/GameType.h"
#include "world/PhysicsRef.h"
#include "world/world_call_method.h"
#include "world/world_clock.h"
#include "world/world_object.h"

#include <cstring>
#include <new>

GameWorld world_game;
ResourceRef world_root;
ResourceRef world_camera_type_parent;

namespace {

// Ties a list to its counter so that both are changed together. The count includes emptied nodes
// until a walk deletes them.
struct PassList {
    T_List* list;
    int* count;
};

PassList pass_list(GameWorld& world, int kind) {
    switch (kind) {
    case WORLD_PASS_CONTROL:
        return {&world.controlList, &world.controlCount};
    case WORLD_PASS_DRIVE:
        return {&world.driveList, &world.driveCount};
    case WORLD_PASS_ANIMATE:
        return {&world.animateList, &world.animateCount};
    default:
        return {nullptr, nullptr};
    }
}

// An id that does not resolve at the moment is not empty; only a handle with neither id nor target
// is.
bool is_empty(const ResourceRef& handle) {
    return handle.id() == 0 && handle.target() == nullptr;
}

// One call of a pass on the object of handle.
void call_object(ResourceRef& handle, int kind, float dt) {
    GameInstanceData* data = world_acquire_object(handle);
    if (data == nullptr) {
        return;
    }
    // A native instance takes precedence: the call goes to its type, which may forward it to the
    // script. If the type does not resolve, the script is not called directly in its place.
    if (data->nativeInstance != nullptr) {
        GameType* type = world_native_type_of(data);
        if (type == nullptr) {
            return;
        }
        if (kind == WORLD_PASS_CONTROL) {
            type->control(data->nativeInstance, dt);
        } else if (kind == WORLD_PASS_DRIVE) {
            type->drive(data->nativeInstance, dt);
        } else {
            type->animate(data->nativeInstance, dt);
        }
        return;
    }
    if (data->scriptObject == nullptr) {
        return;
    }
    if (kind == WORLD_PASS_CONTROL) {
        world_call_method(data, "control", WORLD_ARG_FLOAT, static_cast<double>(dt), WORLD_ARG_END);
    } else if (kind == WORLD_PASS_DRIVE) {
        world_call_method(data, "drive", WORLD_ARG_END);
    } else {
        world_call_method(data, "animate", WORLD_ARG_END);
    }
}

} // namespace

void GameWorld::registerObject(ResourceRef& object) {
    static const int kinds[] = {WORLD_PASS_CONTROL, WORLD_PASS_DRIVE, WORLD_PASS_ANIMATE};
    for (int kind : kinds) {
        // The pass kind doubles as the getInfo code, so a nonzero answer to that code is the
        // object's request for the pass.
        if (getInfo(object, kind, 0) != 0) {
            registerCallback(object, kind);
        }
    }
}

// Returns the list's count after the call, or 0 for an unknown kind. Existing nodes are not
// searched, so registering an object twice gives it two nodes and two calls per pass.
int GameWorld::registerCallback(ResourceRef& object, int kind) {
    PassList pass = pass_list(*this, kind);
    if (pass.list == nullptr) {
        return 0;
    }
    RefNode* node = new (std::nothrow) RefNode;
    // When the node cannot be allocated, the list stays as it was and the unchanged count is
    // returned.
    if (node != nullptr) {
        node->ref.assign(object);
        pass.list->append(node);
        ++*pass.count;
    }
    return *pass.count;
}

void GameWorld::unregisterCallback(ResourceRef& object, int kind) {
    PassList pass = pass_list(*this, kind);
    if (pass.list == nullptr) {
        return;
    }
    for (T_ListNode* at = pass.list->first(); at != nullptr; at = at->next()) {
        RefNode* node = static_cast<RefNode*>(at);
        if (node->ref.id() == object.id()) {
            // The node stays linked and counted, because a pass may be walking this list right
            // now; runPass deletes it and lowers the count. Only the first match is emptied, so
            // one call undoes one registration.
            node->ref.release();
            return;
        }
    }
}

void GameWorld::runPass(int kind, float dt) {
    PassList pass = pass_list(*this, kind);
    T_ListNode* next = nullptr;
    for (T_ListNode* at = pass.list->first(); at != nullptr; at = next) {
        // Read before the node can be deleted. An object registered while the last node is being
        // called therefore waits for the next pass.
        next = at->next();
        RefNode* node = static_cast<RefNode*>(at);
        if (is_empty(node->ref)) {
            delete node;
            --*pass.count;
            continue;
        }
        ResourceRef handle;
        // The call works on a copy of the handle, because the object may unregister itself and so
        // empty the node's own handle.
        handle.assign(node->ref);
        Resource* record = handle.getResource();
        if (kind == WORLD_PASS_ANIMATE && !world_is_game_instance(record)) {
            // Kept: its object may resolve later.
            continue;
        }
        // The updateable flag is off for the length of the call, and the whole earlier flag word
        // is kept for putting it back.
        uint32_t saved = record != nullptr ? record->flags : 0;
        if (record != nullptr) {
            record->flags &= ~static_cast<uint32_t>(RIF_UPDATEABLE);
        }
        call_object(handle, kind, dt);
        // Resolved again because the call may have ended the object, which would leave the earlier
        // pointer stale.
        if (Resource* after = handle.getResource()) {
            // Merged with OR, so flags that were set during the call survive beside the restored
            // ones.
            after->flags |= saved;
        }
    }
}

void GameWorld::runControl(float dt) {
    runPass(WORLD_PASS_CONTROL, dt);
}

void GameWorld::runDrive(float dt) {
    runPass(WORLD_PASS_DRIVE, dt);
}

void GameWorld::runAnimate(float dt) {
    runPass(WORLD_PASS_ANIMATE, dt);
}

// A third listener, or one whose id is already held, is ignored without a result. The new slot's
// pose is not filled here but by refreshListeners.
void GameWorld::addListener(ResourceRef& physicsInstance) {
    if (listenerCount >= 2) {
        return;
    }
    for (int slot = 0; slot < listenerCount; ++slot) {
        if (listeners[slot].physics.id() == physicsInstance.id()) {
            return;
        }
    }
    listeners[listenerCount].physics.assign(physicsInstance);
    ++listenerCount;
}

// Keeps the slots packed by moving the last one into the hole: with two listeners, removing slot 0
// copies slot 1 down and then releases slot 1.
void GameWorld::removeListenerSlot(int slot) {
    --listenerCount;
    // The moved slot's pose arrives with the next refresh.
    if (slot != listenerCount) {
        listeners[slot].physics.assign(listeners[listenerCount].physics);
    }
    listeners[listenerCount].physics.release();
}

int GameWorld::removeListener(ResourceRef& physicsInstance) {
    for (int slot = 0; slot < listenerCount; ++slot) {
        if (listeners[slot].physics.id() == physicsInstance.id()) {
            removeListenerSlot(slot);
        }
    }
    return listenerCount;
}

void GameWorld::refreshListeners() {
    // Walked from the end, because a removal moves the last slot into the hole; that slot has
    // already been visited, so no listener is passed over.
    for (int slot = listenerCount - 1; slot >= 0; --slot) {
        ListenerSlot& listener = listeners[slot];
        // Only an emptied handle loses its slot; one that still has an id is kept even while it
        // does not resolve.
        if (listener.physics.getResource() == nullptr && listener.physics.id() == 0) {
            removeListenerSlot(slot);
            continue;
        }
        PhysicsInstanceData* data = PhysicsRef::acquireBody(listener.physics);
        // Without a body the listener keeps its last pose.
        if (data == nullptr) {
            continue;
        }
        const BodyState& state = data->body.get<RigidBody>()->state();
        listener.position[0] = state.position.x;
        listener.position[1] = state.position.y;
        listener.position[2] = state.position.z;
        memcpy(listener.rotation, state.rotation.m, sizeof listener.rotation);
    }
}

float GameWorld::setTimeScale(float scale) {
    float previous = timeScale;
    timeScale = scale;
    float now = world_clock_seconds();
    // Chosen so that (now - timeBase) * scale equals the current physics time: with now 100, time
    // 30 and scale 2 the base is 85, and 15 * 2 is 30. A scale of 0 or below would break the
    // division, so the base is simply now.
    timeBase = scale > 0.0f ? now - phys_world->time / scale : now;
    return previous;
}
