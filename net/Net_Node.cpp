#include "net/Net_Node.h"

#include "net/Net_Packet.h"
#include "net/Net_QueueElement.h"
#include "net/Net_Session.h"
#include "net/net_wire.h"

namespace {

// Points a counted link at value: value gains a reference before the old
// target loses one.
void set_link(Net_Node*& link, Net_Node* value) {
    Net_Node* old = link;
    if (value != nullptr) {
        value->addRef();
    }
    link = value;
    if (old != nullptr) {
        old->release();
    }
}

// Nodes whose last reference went, waiting to be deleted by the outermost
// release on this thread.
thread_local Net_Node* doomed = nullptr;
thread_local bool deleting = false;

} // namespace

Net_Node::~Net_Node() {
    // Nothing links to a node whose last reference went; it may still link
    // to others.
    set_link(parentLink, nullptr);
    set_link(firstChildLink, nullptr);
    set_link(previousLink, nullptr);
    set_link(nextLink, nullptr);
}

bool Net_Node::writeCreateData(Net_Packet&) {
    return true;
}

bool Net_Node::writeUpdate(Net_Packet&) {
    return true;
}

void Net_Node::readCreateData(Net_Packet&) {}

void Net_Node::readUpdate(Net_Packet&) {}

void Net_Node::acknowledged(Net_Packet&) {}

Net_Node* Net_Node::addRef(Net_Node** out) {
    ++refCount;
    if (out != nullptr) {
        *out = this;
    }
    return this;
}

void Net_Node::release() {
    if (--refCount > 0) {
        return;
    }
    doomedNext = doomed;
    doomed = this;
    if (deleting) {
        return; // the outermost release deletes it
    }
    deleting = true;
    while (doomed != nullptr) {
        Net_Node* node = doomed;
        doomed = node->doomedNext;
        delete node;
    }
    deleting = false;
}

Net_Node* Net_Node::firstChild() {
    return firstChildLink != nullptr ? firstChildLink->addRef() : nullptr;
}

Net_Node* Net_Node::nextSibling() {
    return nextLink != nullptr ? nextLink->addRef() : nullptr;
}

void Net_Node::linkChild(Net_Node* child) {
    set_link(child->parentLink, this);
    if (firstChildLink == nullptr) {
        set_link(firstChildLink, child);
        return;
    }
    Net_Node* last = firstChildLink;
    while (last->nextLink != nullptr) {
        last = last->nextLink;
    }
    set_link(last->nextLink, child);
    set_link(child->previousLink, last);
}

void Net_Node::addChild(Net_Node* child) {
    // A node lives in one place of one tree.
    if (child == nullptr || child == this || child->parentLink != nullptr) {
        return;
    }
    linkChild(child);
    if (attachedTo != nullptr) {
        attachedTo->attachNode(child, -1);
    }
}

void Net_Node::unlinkFromTree() {
    // The links may hold the last references to this node: it dies, if at
    // all, when the unlinking is done.
    addRef();
    Net_Node* up = parentLink;
    Net_Node* before = previousLink;
    Net_Node* after = nextLink;
    if (up != nullptr && up->firstChildLink == this) {
        set_link(up->firstChildLink, after);
    }
    if (before != nullptr) {
        set_link(before->nextLink, after);
    }
    if (after != nullptr) {
        set_link(after->previousLink, before);
    }
    set_link(parentLink, nullptr);
    set_link(previousLink, nullptr);
    set_link(nextLink, nullptr);
    release();
}

void Net_Node::dropLinks() {
    set_link(parentLink, nullptr);
    set_link(firstChildLink, nullptr);
    set_link(previousLink, nullptr);
    set_link(nextLink, nullptr);
    attachedTo = nullptr;
    nodeId = -1;
}

void Net_Node::attach(Net_Session* session, int id) {
    if (session != nullptr) {
        session->attachNode(this, id);
        return;
    }
    createNeeded.clear();
    outgoingQueue.acknowledgeAll(Net_UserMask::all());
    nodeId = -1;
    attachedTo = nullptr;
}

void Net_Node::attachOne(Net_Session* session, int id) {
    createNeeded.clear();
    outgoingQueue.acknowledgeAll(Net_UserMask::all());
    if (attachedTo != nullptr) {
        attachedTo->removeNode(nodeId);
    }
    nodeId = id;
    attachedTo = session;
    createNeeded = session->userSlots();
}

void Net_Node::removeOne() {
    incomingQueue.append(new Net_QEDeleteNode);
    if (attachedTo != nullptr) {
        attachedTo->removeNode(nodeId);
    }
}

void Net_Node::remove() {
    Net_NodePtr hold(this);
    removeOne();
    unlinkFromTree();
    // The subtree, without recursion: each node is removed on the way down
    // and leaves its parent's child list on the way back up, so that its
    // parent link leads back.
    Net_Node* current = this;
    for (;;) {
        Net_Node* child = current->firstChildLink;
        if (child != nullptr) {
            child->removeOne();
            current = child;
            continue;
        }
        if (current == this) {
            break;
        }
        Net_Node* up = current->parentLink;
        current->unlinkFromTree();
        current = up;
    }
}

void Net_Node::queueMessage(Net_QueueElement* element) {
    if (element == nullptr) {
        return;
    }
    if (element->pendingUsers().isEmpty() && attachedTo != nullptr) {
        element->setPendingUsers(attachedTo->userSlots());
    }
    if (element->pendingUsers().isEmpty()) {
        delete element; // nobody to send it to: it would wait for ever
        return;
    }
    outgoingQueue.append(element);
}

Net_QueueElement* Net_Node::popIncoming() {
    return incomingQueue.pop();
}

void Net_Node::forgetUsers(Net_UserMask mask) {
    createNeeded.remove(mask);
    outgoingQueue.acknowledgeAll(mask);
}

void Net_Node::setPendingParent(std::uint32_t ownerUserId, std::uint32_t localId) {
    pendingOwner = ownerUserId;
    pendingLocal = localId;
}

void Net_Node::resolvePendingParent() {
    if (pendingLocal < 0 || attachedTo == nullptr) {
        return;
    }
    int slot = attachedTo->slotOf(pendingOwner);
    if (slot < 0 || pendingLocal > kNetLocalIdMask) {
        return;
    }
    Net_Node* parentNode =
        attachedTo->nodeByKey(net_node_key(slot, static_cast<std::uint32_t>(pendingLocal)));
    if (parentNode == nullptr) {
        return;
    }
    // A parent below the node (or the node itself) would close a loop that
    // every walk of the tree would run round for ever.
    for (Net_Node* above = parentNode; above != nullptr; above = above->parentLink) {
        if (above == this) {
            return;
        }
    }
    parentNode->linkChild(this);
    parentNode->incomingQueue.append(new Net_QENewNode(this));
    pendingLocal = -1;
}
