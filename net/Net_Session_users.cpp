// The users of a session beyond their slots: joining and leaving, and the
// addresses they speak from.
#include "net/Net_Session.h"

#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/net_wire.h"
#include "platform/sys_byteorder.h"

namespace {

// First byte of a message that is followed by one or more 4-byte user ids, so the same kind serves
// a full list and a single newcomer.
constexpr std::uint8_t kAddUsers = 4;
// Room for the kind and every other remote user's id.
constexpr int kUserListCapacity = 1000;
constexpr int kOneUserCapacity = 10;

} // namespace

void Net_Session::queueSessionMessage(const std::uint8_t* bytes, int n, int capacity,
                                      Net_UserMask users) {
    // With no recipients there would be nobody to acknowledge the message, so none is made.
    if (users.isEmpty()) {
        return;
    }
    auto* message = new Net_QEData(capacity, users);
    if (message == nullptr) {
        return;
    }
    message->write(bytes, n);
    sessionOut.append(message);
}

// Gives back the user's slot. A known user, the local one in slot 0 included, causes no messages;
// a new one is told of the others, and they are told of it.
int Net_Session::addUser(std::uint32_t user) {
    int known = slotOf(user);
    if (known >= 0) {
        return known;
    }
    int slot = insertUser(user);
    if (slot <= 0) {
        return slot;
    }
    // The newcomer already has its slot here, so it must be taken out. If slots 1 and 2 were in
    // use and slot 3 is new, slot 3 gets a 9-byte list (1 + 2 x 4) and slots 1 and 2 get 5 bytes
    // each.
    Net_UserMask others = userSlots();
    others.remove(Net_UserMask::of(slot));
    std::uint8_t list[kUserListCapacity] = {kAddUsers};
    int length = 1;
    for (int other = 1; other < kMaxSlots; ++other) {
        if (others.has(other)) {
            sys_write_u32le(list + length, static_cast<std::uint32_t>(userId(other)));
            length += 4;
        }
    }
    if (length > 1) {
        queueSessionMessage(list, length, kUserListCapacity, Net_UserMask::of(slot));
    }
    std::uint8_t added[5] = {kAddUsers};
    sys_write_u32le(added + 1, user);
    queueSessionMessage(added, 5, kOneUserCapacity, others);
    return slot;
}

// Clears the user from nodes, queues and sent packets before freeing the slot, because masks know
// users by slot number only and leftover bits would pass to the next holder. The local user in
// slot 0 cannot be removed and gives -1, as an unknown user does.
int Net_Session::removeUser(std::uint32_t user) {
    int slot = slotOf(user);
    if (slot <= 0) {
        return -1;
    }
    Net_UserMask gone = Net_UserMask::of(slot);
    for (int i = 0; i < nodes.capacity(); ++i) {
        if (Net_Node* node = nodes.entryValue(i)) {
            node->forgetUsers(gone);
        }
    }
    sessionOut.acknowledgeAll(gone);
    sessionIn.acknowledgeAll(gone);
    // Nothing sent waits for the user any more. Its slot may be taken again
    // before the next acknowledgement pass, so its content is not counted as
    // acknowledged for whoever takes it.
    for (Net_Packet* packet = sentHead; packet != nullptr; packet = packet->nextSent()) {
        Net_UserMask recipients = packet->recipients();
        recipients.remove(gone);
        packet->setRecipients(recipients);
        Net_UserMask acknowledged = packet->acknowledged();
        acknowledged.remove(gone);
        packet->setAcknowledged(acknowledged);
    }
    users.remove(static_cast<std::uint32_t>(slot));
    // Zero means unbound, which lets claimFrom bind the slot's next user to a new address.
    addresses[slot] = 0;
    return slot;
}

// Binds a slot to the first address heard from its user. Later calls succeed only for that same
// address; others are counted in foreign and change nothing.
bool Net_Session::claimFrom(int slot, std::uint32_t ip) {
    if (slot <= 0 || slot >= kMaxSlots || userId(slot) < 0) {
        return false;
    }
    if (addresses[slot] == 0) {
        addresses[slot] = ip;
    }
    if (addresses[slot] == ip) {
        return true;
    }
    ++foreign;
    return false;
}

std::uint32_t Net_Session::addressOf(int slot) const {
    return slot > 0 && slot < kMaxSlots ? addresses[slot] : 0;
}

bool Net_Session::nodeName(const Net_Node* node, std::uint32_t* user, std::uint32_t* local) const {
    if (node == nullptr || node->session() != this || node->id() < 0) {
        return false;
    }
    // An id of (3 << kNetLocalIdBits) + 7 gives the user id of slot 3 and the local number 7.
    auto id = static_cast<std::uint32_t>(node->id());
    *user = static_cast<std::uint32_t>(userId(static_cast<int>(id >> kNetLocalIdBits)));
    *local = id & kNetLocalIdMask;
    return true;
}

std::vector<Net_Node*> Net_Session::takeRemovedRemote() {
    std::vector<Net_Node*> taken;
    // The swap leaves the member empty, so a removed node is handed out once.
    taken.swap(removedRemote);
    return taken;
}
