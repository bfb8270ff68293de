/*
 * Keeps a session's users, its node table and its ring of out-of-band messages, and takes them all
 * down at the end. Users sit in a map from slot to user id, with the local user in slot 0 from
 * construction on. Each entry of the node table owns one reference, given back by removeNode or
 * the destructor. The two sides meet in insertUser, which tells the listed nodes about a new user,
 * and in removeNode, which queues a message for the users in slots 1 to 31.
 */
#include "net/Net_Session.h"

#include "net/Net_Address.h"
#include "net/Net_Node.h"
#include "net/Net_OobMessage.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/Net_Thread.h"
#include "net/net_lock.h"
#include "net/net_log.h"
#include "net/net_wire.h"
#include "platform/sys_byteorder.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kNodeBuckets = 1024;
constexpr int kNodesPerBlock = 256;
constexpr int kUserBuckets = 32;
constexpr int kUsersPerBlock = 32;

} // namespace

Net_Session::Net_Session(Net_Node* root, std::uint32_t userId)
    : nodes(kNodeBuckets, kNodesPerBlock, nullptr), users(kUserBuckets, kUsersPerBlock, -1) {
    if (userId == 0) {
        // The mask keeps 15 bits, so a chosen id lies between 1 and 32768 and is never 0, which
        // slotOf and insertUser refuse.
        userId = static_cast<std::uint32_t>(std::rand() & 0x7FFF) % kNetLastUserId + 1;
    }
    localUser = userId;
    users.insert(0, static_cast<std::int32_t>(userId));
    net_log("My ID:%d", static_cast<int>(userId));
    if (root != nullptr) {
        attachNode(root, -1);
    }
}

Net_Session::~Net_Session() {
    NetLock hold;
    // Each thread stops and forgets the session; its own last step lets it go.
    while (threads != nullptr) {
        Net_Thread* thread = threads;
        // The link is read before the release, which may end the thread object.
        threads = thread->nextThread;
        thread->nextThread = nullptr;
        thread->release(true);
    }
    for (Net_Node* node : removedRemote) {
        node->release();
    }
    removedRemote.clear();
    while (sentHead != nullptr) {
        Net_Packet* packet = sentHead;
        sentHead = packet->nextSent();
        delete packet;
    }
    for (Net_OobMessage*& message : oobRing) {
        delete message;
        message = nullptr;
    }
    // The table's references keep every listed node alive while the links
    // between them go, so no node dies half unlinked.
    for (int i = 0; i < nodes.capacity(); ++i) {
        if (Net_Node* node = nodes.entryValue(i)) {
            node->dropLinks();
        }
    }
    // A node whose table reference goes last dies now; one held elsewhere
    // lives on detached. Every listed node is released once, by its entry.
    for (int i = 0; i < nodes.capacity(); ++i) {
        if (Net_Node* node = nodes.entryValue(i)) {
            node->release();
        }
    }
}

int Net_Session::insertUser(std::uint32_t userId) {
    if (userId == 0 || userId > kNetLastUserId) {
        return -1;
    }
    // A known user keeps its slot, so a repeated call neither takes a second one nor makes the
    // nodes' create records due again.
    int known = slotOf(userId);
    if (known >= 0) {
        return known;
    }
    // With slots 0, 1 and 3 taken the new user gets 2, so a freed slot is used again before higher
    // ones.
    for (int slot = 1; slot < kMaxSlots; ++slot) {
        if (users.find(static_cast<std::uint32_t>(slot)) < 0) {
            if (users.insert(static_cast<std::uint32_t>(slot), static_cast<std::int32_t>(userId)) <
                0) {
                return -1;
            }
            // Reached only when the map took the user, so no node waits for a slot that stands
            // empty.
            Net_UserMask added = Net_UserMask::of(slot);
            for (int i = 0; i < nodes.capacity(); ++i) {
                if (Net_Node* node = nodes.entryValue(i)) {
                    node->needsCreate(added);
                }
            }
            return slot;
        }
    }
    return -1;
}

std::int32_t Net_Session::userId(int slot) const {
    if (slot < 0 || slot >= kMaxSlots) {
        return -1;
    }
    return users.find(static_cast<std::uint32_t>(slot));
}

int Net_Session::slotOf(std::uint32_t userId) const {
    // The upper limit also keeps the id positive as a signed map value; 0xFFFFFFFF would turn into
    // -1, the map's value for an empty slot.
    if (userId == 0 || userId > kNetLastUserId) {
        return -1;
    }
    return static_cast<int>(users.findKey(static_cast<std::int32_t>(userId)));
}

Net_UserMask Net_Session::userSlots() const {
    Net_UserMask mask;
    for (int slot = 1; slot < kMaxSlots; ++slot) {
        if (users.find(static_cast<std::uint32_t>(slot)) >= 0) {
            mask.add(Net_UserMask::of(slot));
        }
    }
    return mask;
}

void Net_Session::attachNode(Net_Node* node, int id) {
    if (node == nullptr) {
        return;
    }
    // Without recursion: a node's next sibling (with all below and beside
    // it) takes its ids before the node's first child does. Each node waiting
    // here holds a reference.
    std::vector<Net_Node*> waiting;
    waiting.push_back(node->addRef());
    while (!waiting.empty()) {
        Net_Node* next = waiting.back();
        waiting.pop_back();
        // An explicit id goes to the first node alone; the others reached from it count on from
        // nextLocalId.
        int given = id != -1 ? id : nextLocalId++;
        id = -1;
        next->attachOne(this, given);
        nodes.insert(static_cast<std::uint32_t>(given), next->addRef());
        // The child is pushed before the sibling, so the sibling is popped first. With nextLocalId
        // at 5, a node with one child and one childless sibling takes 5, the sibling 6 and the
        // child 7.
        if (next->firstChildLink != nullptr) {
            waiting.push_back(next->firstChildLink->addRef());
        }
        if (next->nextLink != nullptr) {
            waiting.push_back(next->nextLink->addRef());
        }
        next->release();
    }
}

void Net_Session::removeNode(int id) {
    Net_Node* node = nodes.find(static_cast<std::uint32_t>(id));
    if (node == nullptr) {
        return;
    }
    if (!node->isRemote() && id > 0 && !userSlots().isEmpty()) {
        // Kind, owner and local id, both little-endian: for user 7 and id 300 the bytes are 3, 7 0
        // 0 0, 44 1 0 0.
        std::uint8_t message[9] = {3};
        sys_write_u32le(message + 1, localUser);
        sys_write_u32le(message + 5, static_cast<std::uint32_t>(id) & kNetLocalIdMask);
        queueSessionMessage(message, 9, 9, userSlots());
    }
    if (node->isRemote()) {
        // The list needs a reference of its own, because the table's and hold's both end in this
        // method.
        removedRemote.push_back(node->addRef());
    }
    nodes.remove(static_cast<std::uint32_t>(id));
    // Keeps the node alive past the release of the table's reference, so that the detaching call
    // after it still has an object to work on.
    Net_NodePtr hold(node);
    node->release(); // the table's reference
    node->attach(nullptr, -1);
}

Net_Node* Net_Session::nodeByKey(int key) const {
    // In the cast a key of -1 would become 4294967295, hence the test first.
    return key >= 0 ? nodes.find(static_cast<std::uint32_t>(key)) : nullptr;
}

Net_Node* Net_Session::findNode(std::uint32_t userId, std::uint32_t localId) const {
    int slot = slotOf(userId);
    if (slot < 0 || localId > kNetLocalIdMask) {
        return nullptr;
    }
    Net_Node* node = nodeByKey(net_node_key(slot, localId));
    return node != nullptr ? node->addRef() : nullptr;
}

Net_OobMessage* Net_Session::takeOob() {
    for (int i = 0; i < kOobSlots; ++i) {
        // oobWrite is the place filled next, which in a full ring holds the oldest message. With
        // oobWrite at 3 the search visits 3 to 15, then 0 to 2.
        Net_OobMessage*& slot = oobRing[(oobWrite + i) % kOobSlots];
        if (slot != nullptr) {
            Net_OobMessage* message = slot;
            slot = nullptr;
            return message;
        }
    }
    return nullptr;
}

void Net_Session::takeOutOfBand(Net_Packet& packet, const Net_IpAddress& from) {
    // The packet's first 4 bytes are left out: 20 bytes received give a message of 16.
    int length = packet.totalLength() - 4;
    auto* message = new Net_OobMessage(length);
    if (message == nullptr) {
        return;
    }
    message->append(packet.data() + 4, length);
    message->setSenderId(packet.senderId());
    message->setAddress(from);
    // Settled on arrival; a sender that gets a slot later does not change it for this message.
    message->setSenderKnown(slotOf(packet.senderId()) >= 0);
    // In a full ring this drops the oldest message not yet taken; an empty place holds null, which
    // delete ignores.
    delete oobRing[oobWrite];
    oobRing[oobWrite] = message;
    oobWrite = (oobWrite + 1) % kOobSlots;
}
