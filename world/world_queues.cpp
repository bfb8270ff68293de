#include "resources/RefNode.h"
#include "resources/Resource.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameWorld.h"
#include "world/world_events.h"
#include "world/world_object.h"
#include "world/world_posted_events.h"

#include <new>

namespace {

RefNode* append_copy(T_List& queue, int& count, ResourceRef& object) {
    RefNode* node = new (std::nothrow) RefNode;
    if (node != nullptr) {
        node->ref.assign(object);
        queue.append(node);
        ++count;
    }
    return node;
}

// Takes the first node of queue and lets its object go: event 2 to a game
// object, then its loaded data is dropped, and with destroy the record is
// deleted with its subtree (which empties every handle to them). False when
// the queue is empty.
bool drain_one(GameWorld& world, T_List& queue, int& count, bool destroy) {
    RefNode* node = static_cast<RefNode*>(queue.first());
    if (node == nullptr) {
        return false;
    }
    // Out of the queue first, so a flush started by a handler cannot take it
    // again.
    node->unlink();
    --count;
    if (node->ref.id() != 0) {
        Resource* record = node->ref.getResource();
        if (world_is_game_instance(record)) {
            world.dispatchEvent(node->ref, nullptr, WORLD_EVENT_UNLOADED, 0, nullptr);
            record = node->ref.getResource();
        }
        if (record != nullptr) {
            record->unload(1);
            if (destroy) {
                delete record;
            }
        }
    }
    delete node;
    return true;
}

} // namespace

RefNode* GameWorld::queueDestroy(ResourceRef& object) {
    return append_copy(deleteQueue, deleteCount, object);
}

RefNode* GameWorld::queueUnload(ResourceRef& object) {
    return append_copy(unloadQueue, unloadCount, object);
}

void GameWorld::flushQueues() {
    world_deliver_posted_events();
    bool again = true;
    while (again) {
        again = false;
        while (drain_one(*this, unloadQueue, unloadCount, false)) {
            again = true;
        }
        while (drain_one(*this, deleteQueue, deleteCount, true)) {
            again = true;
        }
    }
    if (machine != nullptr) {
        machine->clearAuxList();
    }
}
