#pragma once

// Sessions of chosen user ids with users inserted directly, the wire vectors
// of tests/fixtures/net_wire.py, and an in-memory pipe that hands every built
// packet to every other session, as a broadcast does.

#include "net/Net_Address.h"
#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_Session.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace net_test {

// The user ids of net_wire.py.
constexpr std::uint32_t kMe = 0x00ABCDEF;
constexpr std::uint32_t kPeer = 0x00123456;
constexpr std::uint32_t kThird = 0x00654321;
constexpr std::uint32_t kStranger = 0x00777777;

using Bytes = std::vector<std::uint8_t>;

// A vector written by net_wire.py; empty when the file is missing.
inline Bytes wire(const char* name) {
    std::ifstream in(std::string(VARNOK_NET_WIRE_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes bytes_of(const Net_Packet* packet) {
    if (packet == nullptr) {
        return {};
    }
    return Bytes(packet->data(), packet->data() + packet->totalLength());
}

// A session with its root; users are inserted in order (slots 1, 2, ...).
struct TestSession {
    explicit TestSession(std::uint32_t userId, std::vector<std::uint32_t> others = {})
        : root(new Net_RootNode), session(root.get(), userId) {
        for (std::uint32_t other : others) {
            session.insertUser(other);
        }
    }
    Net_Node* add(Net_Node* node, Net_Node* under = nullptr) {
        (under != nullptr ? under : root.get())->addChild(node);
        return node;
    }
    Net_NodePtr root;
    Net_Session session;
};

// Hands bytes to the session's receive entry in a packet of exactly their
// size, so that a read past them is caught by the address sanitizer.
inline int deliver(Net_Session& session, const Bytes& bytes) {
    Net_Packet packet(static_cast<int>(bytes.size()));
    if (!bytes.empty()) {
        std::memcpy(packet.data(), bytes.data(), bytes.size());
    }
    Net_IpAddress from;
    from.setIp(0x7F000001u);
    from.setPort(12345);
    return session.receivePacket(packet, static_cast<int>(bytes.size()), from);
}

// The messages of a session block of a game packet, as the bytes of each.
inline std::vector<Bytes> session_messages(const Bytes& packet) {
    std::vector<Bytes> messages;
    if (packet.size() < 14) {
        return messages;
    }
    std::size_t end = 8 + (packet[8] | (packet[9] << 8));
    for (std::size_t p = 10; p + 4 <= end;) {
        std::size_t length = packet[p + 2] | (packet[p + 3] << 8);
        messages.emplace_back(packet.begin() + static_cast<long>(p + 4),
                              packet.begin() + static_cast<long>(p + 4 + length));
        p += 4 + length;
    }
    return messages;
}

// The node blocks of a game packet: name and content code of each.
struct BlockInfo {
    std::uint32_t owner;
    std::uint32_t local;
    std::uint16_t code;
};
inline std::uint32_t u32_at(const Bytes& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
inline std::vector<BlockInfo> node_blocks(const Bytes& packet) {
    std::vector<BlockInfo> blocks;
    if (packet.size() < 14) {
        return blocks;
    }
    std::size_t end = packet.size() - 2;
    for (std::size_t p = 8 + (packet[8] | (packet[9] << 8)); p + 12 <= end;) {
        std::size_t length = packet[p] | (packet[p + 1] << 8);
        blocks.push_back({u32_at(packet, p + 2), u32_at(packet, p + 6),
                          static_cast<std::uint16_t>(packet[p + 10] | (packet[p + 11] << 8))});
        if (length < 12) {
            break;
        }
        p += length;
    }
    return blocks;
}

// Sessions joined by a lossy broadcast: each round every session builds one
// packet, which reaches every other session unless the round's random draw
// drops it on the way to that one.
class NetPipe {
public:
    NetPipe(unsigned seed, double loss) : random(seed), lossRate(loss) {}

    TestSession& add(std::uint32_t userId) {
        members.push_back(std::make_unique<TestSession>(userId));
        return *members.back();
    }
    // Every member knows every other.
    void joinAll() {
        for (auto& a : members) {
            for (auto& b : members) {
                if (a != b) {
                    a->session.insertUser(b->session.localUserId());
                }
            }
        }
    }
    void round() {
        std::vector<Bytes> built;
        for (auto& member : members) {
            built.push_back(bytes_of(member->session.buildPacket(Net_UserMask::all(), 10000)));
        }
        for (std::size_t from = 0; from < members.size(); ++from) {
            for (std::size_t to = 0; to < members.size(); ++to) {
                if (from == to) {
                    continue;
                }
                if (std::uniform_real_distribution<double>(0.0, 1.0)(random) < lossRate) {
                    continue;
                }
                if (onDeliver) {
                    onDeliver(from, to, built[from]);
                }
                deliver(members[to]->session, built[from]);
            }
        }
        ++rounds;
    }
    void setLoss(double loss) { lossRate = loss; }
    TestSession& operator[](std::size_t i) { return *members[i]; }
    std::size_t size() const { return members.size(); }
    int roundsRun() const { return rounds; }

    // Called for each delivered packet before the receiver parses it.
    std::function<void(std::size_t from, std::size_t to, const Bytes& packet)> onDeliver;

private:
    std::vector<std::unique_ptr<TestSession>> members;
    std::mt19937 random;
    double lossRate;
    int rounds = 0;
};

} // namespace net_test
