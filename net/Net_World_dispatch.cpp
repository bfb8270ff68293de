// The per-frame dispatch of the node tree to the game objects.
#include "net/DynamicNode.h"
#include "net/NetServices.h"
#include "net/Net_QEData.h"
#include "net/Net_Session.h"
#include "net/Net_World.h"
#include "net/net_log.h"

namespace {

// A reference counts as bound when it has either an id or a target, so an object known only by its
// id still receives data and is not created a second time.
bool has_bound_object(DynamicNode* node) {
    return node != nullptr &&
           (node->boundObject.id() != 0 || node->boundObject.target() != nullptr);
}

} // namespace

// Drains the node's incoming queue in arrival order and owns each popped element, which is deleted
// whatever its type. For a node that is not dynamic, dynamic is null: nothing is delivered or
// created, but the queue is still emptied.
void Net_World::dispatchRemote(Net_Node* node) {
    DynamicNode* dynamic = node->asDynamic();
    while (Net_QueueElement* element = node->popIncoming()) {
        switch (element->typeId()) {
        case 2:
            if (has_bound_object(dynamic) && net_services.deliverData != nullptr) {
                net_services.deliverData(dynamic->boundObject, *static_cast<Net_QEData*>(element));
            }
            break;
        case 4:
            if (has_bound_object(dynamic) && net_services.destroyObject != nullptr) {
                net_services.destroyObject(dynamic->boundObject);
            }
            // The node is removed only while it still belongs to a session, and this happens even
            // when no object was bound to it.
            if (node->session() != nullptr) {
                node->remove();
            }
            break;
        case 5:
            // Every create record that goes out brings one more create info:
            // only the first one makes a proxy.
            if (dynamic != nullptr && !has_bound_object(dynamic) &&
                net_services.createRemote != nullptr) {
                net_services.createRemote(dynamic->gameTypeId(),
                                          *static_cast<Net_QECreateInfo*>(element), *dynamic);
            }
            break;
        default:
            break;
        }
        delete element;
    }
}

void Net_World::dispatchLocal(Net_Node* node) {
    DynamicNode* dynamic = node->asDynamic();
    // Taking the mark comes before the test for a bound object, so the mark is used up even when
    // no create info can be sent.
    if (dynamic != nullptr && dynamic->takeCreateMark()) {
        net_log("cinf for %d \r\n", node->id());
        if (has_bound_object(dynamic) && net_services.sendCreateInfo != nullptr) {
            net_services.sendCreateInfo(dynamic->boundObject);
        }
    }
    // Elements queued on a local node are discarded undelivered, which keeps its queue from
    // growing.
    while (Net_QueueElement* element = node->popIncoming()) {
        delete element;
    }
}

void Net_World::dispatch() {
    if (sessionRecord == nullptr) {
        return;
    }
    // Removed nodes get their last elements dispatched before their reference is released; a
    // destroy still in the queue would otherwise be lost.
    for (Net_Node* removed : sessionRecord->takeRemovedRemote()) {
        dispatchRemote(removed);
        removed->release();
    }
    // The walk is taken first, each node with a reference: what the objects
    // do meanwhile (add nodes, remove them) reshapes the tree, not the walk.
    Net_Node* top = netRootRef.get();
    visiting.clear();
    // A preorder walk without recursion: a root with children A and B, where A has child A1, gives
    // root, A, A1, B. From A1 the inner loop climbs to A, whose next is B; from B it climbs to the
    // root and the walk ends.
    for (Net_Node* at = top; at != nullptr;) {
        visiting.push_back(at->addRef());
        if (at->child() != nullptr) {
            at = at->child();
            continue;
        }
        while (at != nullptr && at != top && at->next() == nullptr) {
            at = at->parent();
        }
        at = at != nullptr && at != top ? at->next() : nullptr;
    }
    for (Net_Node* node : visiting) {
        if (node->isRemote()) {
            dispatchRemote(node);
        } else {
            dispatchLocal(node);
        }
        node->release();
    }
    visiting.clear();
}
