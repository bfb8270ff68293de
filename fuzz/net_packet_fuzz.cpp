// Datagrams into a session through the receive thread's entry: the size
// check, the checksum, then the packet parser; then the game thread's side:
// the out-of-band message handled by the join protocol (in the joining state
// for inputs of even size, connected for odd ones) and the dispatch of the
// node tree. The checksum is made right first, so the fuzzer reaches the
// parser with every other byte as it chose. The session knows two users and
// has nodes of its own, and has sent a packet, so that acknowledgements,
// create records and message lists all find something to act on; a packet
// is built after each input, which reads back what the input acknowledged.
// Send threads the join protocol starts open no socket.

#include "fuzz/support/fuzz_report.h"
#include "net/DynamicNode.h"
#include "net/NetServices.h"
#include "net/Net_Address.h"
#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/Net_Session.h"
#include "net/Net_Thread.h"
#include "net/Net_World.h"
#include "net/net_checksum.h"
#include "platform/sys_byteorder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const char* const kErrors[] = {nullptr};

// A send thread without a socket: it keeps what it is handed.
class QuietSendThread : public Net_Thread {
public:
    explicit QuietSendThread(std::uint16_t port) : Net_Thread(port) {}
    int transportKind() const override { return 1; }
};

Net_Thread* quiet_thread(std::uint16_t port) {
    return new QuietSendThread(port);
}

// A proxy stand-in: binds the node and reads its fields.
int bind_proxy(std::uint32_t, Net_QECreateInfo& info, DynamicNode& node) {
    node.boundObject.setId(0x900);
    for (int i = 0; i < 3; ++i) {
        node.addField(9);
    }
    return info.size() >= 4 ? 1 : 0;
}

void read_data(ResourceRef&, Net_QEData& message) {
    std::uint8_t bytes[64];
    while (message.bytesLeft() > 0) {
        message.read(bytes, sizeof(bytes));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (size > 0xFFFF) {
        return 0;
    }
    const int n = static_cast<int>(size);
    net_services.createRemote = bind_proxy;
    net_services.deliverData = read_data;
    {
        Net_World world;
        world.sendThreadFactory = quiet_thread;
        world.createSession(0x00ABCDEF);
        world.state = (size & 1) != 0 ? NET_STATE_CONNECTED : NET_STATE_JOINING;
        Net_Session& session = *world.session();
        session.insertUser(0x00123456);
        session.insertUser(0x00654321);
        Net_Node* root = world.netRoot();
        Net_Node* node = new Net_Node;
        root->addChild(node);
        root->addChild(new Net_Node);
        node->addChild(new Net_Node);
        auto* dynamic = new DynamicNode;
        dynamic->addField(12);
        dynamic->allocateData(5);
        root->addChild(dynamic);
        session.buildPacket(Net_UserMask::all(), 10000);

        Net_Packet packet(n);
        if (n > 0) {
            std::memcpy(packet.data(), data, size);
        }
        if (n >= 2) {
            sys_write_u16le(packet.data() + n - 2,
                            static_cast<std::uint16_t>(net_checksum(packet.data(), n - 2)));
        }
        Net_IpAddress from;
        from.setIp(0x7F000001u);
        from.setPort(12345);
        session.receivePacket(packet, n, from);
        world.pollOob();
        world.dispatch();
        session.buildPacket(Net_UserMask::all(), 10000);
        for (Net_Node* at = root->child(); at != nullptr; at = at->next()) {
            if (DynamicNode* proxy = at->asDynamic()) {
                proxy->fieldPtr(0);
                proxy->fieldPtr(2);
            }
        }
        world.shutdown();
    }
    net_services = NetServices{};
    fuzz_expect_fatal(kErrors);
    return 0;
}
