// Datagrams into a session through the receive thread's entry: the size
// check, the checksum, then the packet parser. The checksum is made right
// first, so the fuzzer reaches the parser with every other byte as it chose.
// The session knows two users and has nodes of its own, and has sent a
// packet, so that acknowledgements, create records and message lists all find
// something to act on; a packet is built after each input, which reads back
// what the input acknowledged.

#include "fuzz/support/fuzz_report.h"
#include "net/Net_Address.h"
#include "net/Net_Node.h"
#include "net/Net_Packet.h"
#include "net/Net_Session.h"
#include "net/net_checksum.h"
#include "platform/sys_byteorder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const char* const kErrors[] = {nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (size > 0xFFFF) {
        return 0;
    }
    const int n = static_cast<int>(size);
    Net_NodePtr root(new Net_RootNode);
    {
        Net_Session session(root.get(), 0x00ABCDEF);
        session.insertUser(0x00123456);
        session.insertUser(0x00654321);
        Net_Node* node = new Net_Node;
        root->addChild(node);
        root->addChild(new Net_Node);
        node->addChild(new Net_Node);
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
        session.buildPacket(Net_UserMask::all(), 10000);
    }
    fuzz_expect_fatal(kErrors);
    return 0;
}
