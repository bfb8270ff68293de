// The end of the world and the final clean-up.
#include "net/Net_World.h"
#include "physics/PhysicsWorld.h"
#include "platform/JobQueue.h"
#include "resources/Resource.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameWorld.h"
#include "world/world_posted_events.h"

namespace {

// How long the end of the world waits for the network's threads to send the
// LEAVE_REQ and close down.
constexpr int LEAVE_WAIT_MS = 1000;

void destroy_if_present(GameWorld& world, ResourceRef& object) {
    if (object.getResource() != nullptr) {
        world.queueDestroy(object);
    }
}

} // namespace

// Config and GameInit hear event 2 and everything under the world root
// unloads while their classes and instances still exist: the script objects
// are let go before the machine that owns them. Only then is the machine
// deleted, and forgotten first, so that whatever its destruction sets off
// (finalizers, the last queue flush) finds no machine to call into.
void GameWorld::shutdown() {
    // A live session is left first: the peers hear LEAVE_REQ, and no node
    // outlives the objects bound to it.
    net_world.leaveNow(LEAVE_WAIT_MS);
    destroy_if_present(*this, config);
    destroy_if_present(*this, gameInit);
    flushQueues();
    if (Resource* root = world_root.getResource()) {
        root->unload(1);
        delete root;
    }
    // What the unloads queued dies now too.
    flushQueues();
    JavaMachine* ending = machine;
    machine = nullptr;
    delete ending;
}

void GameWorld::clearLists() {
    JobQueue::shutdown();
    world_drop_posted_events();
    struct {
        T_List* list;
        int* count;
    } lists[] = {{&controlList, &controlCount}, {&driveList, &driveCount},
                 {&animateList, &animateCount}, {&unloadQueue, &unloadCount},
                 {&deleteQueue, &deleteCount},  {&timerList, &timerCount}};
    for (auto& entry : lists) {
        while (T_ListNode* node = entry.list->first()) {
            delete node;
        }
        *entry.count = 0;
    }
    phys_world->clear();
}
