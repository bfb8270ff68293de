// The join protocol: the out-of-band messages a machine handles.
#include "net/Net_Address.h"
#include "net/Net_OobMessage.h"
#include "net/Net_Session.h"
#include "net/Net_World.h"
#include "net/net_log.h"
#include "platform/sys_byteorder.h"

namespace {

constexpr std::uint8_t kJoinRequest = 1;
constexpr std::uint8_t kJoinAccepted = 2;
constexpr std::uint8_t kJoinRefused = 3;
constexpr std::uint8_t kLeaveRequest = 4;
// The join protocol's messages hold at most this many bytes.
constexpr int kJoinMessageCapacity = 256;
// Type byte, u16 port and the two checksum bytes that received messages keep.
constexpr int kPortMessageLength = 5;

// Expects ip in host order, since the top byte is printed first.
void log_address(const char* before, std::uint32_t ip, std::uint16_t port, const char* after) {
    net_log("%s%d.%d.%d.%d:%d%s", before, static_cast<int>(ip >> 24),
            static_cast<int>((ip >> 16) & 0xFF), static_cast<int>((ip >> 8) & 0xFF),
            static_cast<int>(ip & 0xFF), port, after);
}

} // namespace

// The result is 64 bits wide so that -1, for no session or a sender without a slot, cannot be
// confused with a 32-bit user id.
std::int64_t Net_World::userOfSender(const Net_OobMessage& message) const {
    if (sessionRecord == nullptr || sessionRecord->slotOf(message.senderId()) < 0) {
        return -1;
    }
    return message.senderId();
}

int Net_World::addSender(const Net_OobMessage& message) {
    return sessionRecord != nullptr ? sessionRecord->addUser(message.senderId()) : -1;
}

// Needs a session, as sessionRecord is used unchecked. The port argument is only the destination;
// the message itself carries localPort, which the other side reads with portOf to know where to
// send. With toAll the ip argument is ignored and the address keeps its default. The message is
// handed to sendOob and not deleted here.
void Net_World::sendJoinMessage(std::uint8_t type, std::uint32_t ip, std::uint16_t port,
                                bool toAll) {
    auto* message = new Net_OobMessage(kJoinMessageCapacity);
    if (message == nullptr) {
        return;
    }
    // Type first, then the port with its low byte first: a join request from port 0x1234 is 01 34
    // 12.
    std::uint8_t bytes[3] = {type};
    sys_write_u16le(bytes + 1, localPort);
    message->append(bytes, 3);
    Net_IpAddress to;
    if (!toAll) {
        to.setIp(ip);
    }
    to.setPort(port);
    message->setAddress(to);
    sessionRecord->sendOob(message);
}

// A result of 0 means there is no usable port, either because the message is too short or because
// it names port 0; both join handlers count that as refused. The rewind makes the result
// independent of what was read before.
std::uint16_t Net_World::portOf(Net_OobMessage& message) {
    if (message.length() < kPortMessageLength) {
        return 0;
    }
    std::uint8_t bytes[2] = {};
    message.rewind();
    message.skip(1);
    message.read(bytes, 2);
    return sys_read_u16le(bytes);
}

// Called just after the sender got its slot, to tie the slot to the sender's address. Send threads
// are per port, not per user: a second user on the same port finds a thread already sending there
// and adds none.
void Net_World::connectUser(const Net_OobMessage& message, int slot, std::uint16_t port) {
    std::uint32_t ip = message.address().ip();
    sessionRecord->claimFrom(slot, ip);
    log_address("User at ", ip, port, " connected\r\n");
    if (!sessionRecord->sendsToPort(port)) {
        sessionRecord->attachThread(sendThreadFactory(port));
    }
}

// Only a connected machine answers. A new sender gets a slot and a send thread for its port before
// the answer is queued. A sender already in a slot is answered again if its address passes
// claimFrom, so repeating a request whose answer was lost does no harm.
void Net_World::joinRequest(Net_OobMessage& message) {
    if (state != NET_STATE_CONNECTED) {
        return;
    }
    net_log_text("JOIN_REQ received\r\n");
    std::uint16_t port = portOf(message);
    if (port == 0) {
        ++refused;
        return;
    }
    std::uint32_t ip = message.address().ip();
    int slot = sessionRecord->slotOf(message.senderId());
    if (slot < 0) {
        slot = addSender(message);
        // Slot 0 is treated as a failure just like -1, so only slots from 1 up are given to a
        // joining user.
        if (slot <= 0) {
            return; // no slot left: no thread, no answer
        }
        net_log("User %x added\r\n", message.senderId());
        connectUser(message, slot, port);
    } else if (!sessionRecord->claimFrom(slot, ip)) {
        ++refused;
        return;
    }
    sendJoinMessage(kJoinAccepted, ip, port, false);
    log_address("JOIN_OK sent to ", ip, port, "\r\n");
}

// Handled only while joining, so a second acceptance has no effect. The state changes last, after
// the port, the slot and the address have passed; after any failure the machine is still joining
// and can take a later answer.
void Net_World::joinAccepted(Net_OobMessage& message) {
    if (state != NET_STATE_JOINING) {
        return;
    }
    net_log_text("JOIN_OK received\r\n");
    std::uint16_t port = portOf(message);
    if (port == 0) {
        ++refused;
        return;
    }
    int slot = sessionRecord->slotOf(message.senderId());
    if (slot < 0) {
        slot = addSender(message);
        if (slot <= 0) {
            return;
        }
        connectUser(message, slot, port);
    } else if (!sessionRecord->claimFrom(slot, message.address().ip())) {
        ++refused;
        return;
    }
    state = NET_STATE_CONNECTED;
    net_log("Host %x added\r\n", message.senderId());
}

// Unlike the join handlers this does not look at the state. An unknown sender (-1) and slot 0 are
// ignored, and claimFrom must accept the address first, so a message from elsewhere cannot remove
// a user and is counted as refused.
void Net_World::leaveRequest(Net_OobMessage& message) {
    net_log_text("LEAVE_REQ received\r\n");
    int slot = sessionRecord->slotOf(message.senderId());
    if (slot <= 0) {
        return;
    }
    if (!sessionRecord->claimFrom(slot, message.address().ip())) {
        ++refused;
        return;
    }
    sessionRecord->removeUser(message.senderId());
    net_log("User %x removed\r\n", message.senderId());
}

void Net_World::handleOob(Net_OobMessage& message) {
    // This machine's own broadcasts come back to it.
    if (message.senderId() == localUser || message.length() < 1) {
        return;
    }
    // The length test above guarantees that this type byte exists.
    switch (message.payload()[0]) {
    case kJoinRequest:
        joinRequest(message);
        break;
    case kJoinAccepted:
        joinAccepted(message);
        break;
    case kJoinRefused:
        // A refusal counts only while joining; one that arrives after an acceptance leaves the
        // connection alone.
        if (state == NET_STATE_JOINING) {
            state = NET_STATE_REFUSED;
            net_log_text("JOIN_NO received\r\n");
        }
        break;
    case kLeaveRequest:
        leaveRequest(message);
        break;
    default:
        net_log("unhandled OOB packet (%d)%d bytes\r\n", message.payload()[0], message.length());
        break;
    }
}
