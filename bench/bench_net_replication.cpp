// Replication of N objects' states between two machines on loopback: our
// sessions (N DynamicNodes of six floats, written every 1/60 s, sent by the
// send threads every 100 ms) beside ENet 1.3.17 sending the same N states
// (an 8-byte name and 24 bytes each) every 100 ms as one unreliable
// sequenced packet. Both run 2 s of frames in this process; the counters
// are datagrams and bytes per second (both peers together), state updates
// delivered to the receiving side per second (a node or a state whose
// values changed since the frame before), and process CPU per frame.

#include "net/DynamicNode.h"
#include "net/Net_Session.h"
#include "net/Net_Thread.h"
#include "net/Net_World.h"
#include "net/net_lock.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_clock.h"
#include "tests/support/FreePorts.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <enet/enet.h>
#include <vector>

namespace {

// Both the length of the frame loops and the divisor in report(), so the rates stay right when it
// is changed.
constexpr double kSeconds = 2.0;
constexpr float kFrame = 1000.0f / 60.0f;

// Counts the CPU time of all threads in the process, so work done on the send threads is charged
// to our side as well.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The first three are totals over the whole run, which report() turns into rates; cpuPerFrame is
// already a mean, in seconds.
struct Figures {
    double datagrams = 0;
    double bytes = 0;
    double updates = 0;
    double cpuPerFrame = 0;
};

void report(benchmark::State& state, const Figures& figures, int n) {
    state.counters["datagrams/s"] = figures.datagrams / kSeconds;
    state.counters["bytes/s"] = figures.bytes / kSeconds;
    state.counters["updates/s"] = figures.updates / kSeconds;
    // With no updates delivered the ratio is shown as 0 instead of dividing by zero.
    state.counters["bytes/update"] = figures.updates > 0 ? figures.bytes / figures.updates : 0;
    state.counters["cpu_us/frame"] = figures.cpuPerFrame * 1e6;
    state.SetLabel(std::to_string(n) + " objects");
}

// Our two sessions: the game's world hosts, a second one joins.
Figures run_ours(int n) {
    // Points the broadcasts at the loopback network, and is set before either world hosts or
    // joins.
    setenv("VARNOK_NET_BROADCAST", "127.255.255.255", 1);
    std::vector<std::uint16_t> ports = free_ports(2);
    Net_World joiner;
    net_world.localPort = ports[0];
    net_world.destPort = ports[0];
    joiner.localPort = ports[1];
    // The joiner listens on its own port but sends to the host's, which is how two worlds on one
    // machine reach each other.
    joiner.destPort = ports[0];
    net_world.host();
    joiner.join();
    // Joining is an exchange, so both worlds have to be ticked until the joiner is connected.
    while (joiner.state != NET_STATE_CONNECTED) {
        net_world.tick();
        joiner.tick();
        sys_sleep(5.0f);
    }
    std::vector<DynamicNode*> nodes;
    {
        // The send threads work on the same nodes, so the tree is only changed under the lock.
        NetLock hold;
        for (int i = 0; i < n; ++i) {
            auto* node = new DynamicNode;
            for (int f = 0; f < 6; ++f) {
                node->addField(9);
            }
            node->allocateData(0x00010005);
            net_world.netRoot()->addChild(node);
            nodes.push_back(node);
        }
    }
    // Field 0 carries the frame number, which starts at 0, so -1 matches no sent value and the
    // first arrival counts as an update.
    std::vector<float> seen(static_cast<std::size_t>(n), -1.0f);
    Figures figures;
    std::uint64_t bytesBefore = 0;
    std::uint64_t packetsBefore = 0;
    {
        NetLock hold;
        // The counters also hold the traffic of joining; these starting values are subtracted at
        // the end.
        bytesBefore = net_world.session()->bytesBuilt() + joiner.session()->bytesBuilt();
        packetsBefore = net_world.session()->packetsBuilt() + joiner.session()->packetsBuilt();
    }
    double cpuStart = cpu_seconds();
    double start = sys_time_ms();
    int frames = 0;
    std::uint32_t host = net_world.localUserId();
    while (sys_time_ms() - start < kSeconds * 1000.0) {
        {
            NetLock hold;
            for (int i = 0; i < n; ++i) {
                for (int f = 0; f < 6; ++f) {
                    // Frame 10 writes 10 to 15, so every field differs from the frame before and
                    // each node is changed in every frame.
                    sys_write_f32le(nodes[i]->fieldPtr(f), static_cast<float>(frames + f));
                }
            }
            net_world.tick();
            joiner.tick();
            Net_Session* session = joiner.session();
            for (int i = 0; i < n; ++i) {
                // The joiner's copy is looked up by the host's user id and the node's id. It is
                // null until the node has arrived, and otherwise has to be released after use, as
                // below.
                Net_Node* proxy =
                    session->findNode(host, static_cast<std::uint32_t>(nodes[i]->id()));
                if (proxy == nullptr) {
                    continue;
                }
                DynamicNode* dynamic = proxy->asDynamic();
                // 24 bytes are the six floats; a copy of another size is not read.
                if (dynamic != nullptr && dynamic->dataSize() == 24) {
                    float value = sys_read_f32le(dynamic->data());
                    // Only the newest value is seen, so several changes arriving between two
                    // frames count as one update. At one send per 100 ms, about six frames of
                    // writes become one.
                    if (value != seen[static_cast<std::size_t>(i)]) {
                        seen[static_cast<std::size_t>(i)] = value;
                        figures.updates += 1;
                    }
                }
                proxy->release();
            }
        }
        ++frames;
        // The lock's scope has ended by now, so the send threads can take it while this thread
        // sleeps.
        sys_sleep(kFrame);
    }
    figures.cpuPerFrame = (cpu_seconds() - cpuStart) / frames;
    {
        NetLock hold;
        figures.bytes = static_cast<double>(net_world.session()->bytesBuilt() +
                                            joiner.session()->bytesBuilt() - bytesBefore);
        figures.datagrams = static_cast<double>(net_world.session()->packetsBuilt() +
                                                joiner.session()->packetsBuilt() - packetsBefore);
    }
    // net_world is global and hosts again for the next object count, so it has to leave its
    // session first.
    net_world.leaveNow(1000);
    joiner.leaveNow(1000);
    return figures;
}

// ENet: a sending host and a receiving one.
Figures run_enet(int n) {
    enet_initialize();
    std::uint16_t port = free_ports(1)[0];
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    ENetHost* server = enet_host_create(&address, 4, 1, 0, 0);
    // Without an address the client host is not bound to a chosen port; the zeros leave bandwidth
    // unlimited.
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetPeer* toServer = enet_host_connect(client, &address, 1, 0);
    ENetEvent event;
    bool connected = false;
    // The handshake needs both hosts serviced in turn. The server's events are dropped here, as
    // only the client's connect event ends the wait.
    while (!connected) {
        while (enet_host_service(client, &event, 1) > 0) {
            connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
        }
        while (enet_host_service(server, &event, 1) > 0) {
        }
    }
    std::vector<float> seen(static_cast<std::size_t>(n), -1.0f);
    // 32 bytes an object: 8 of name and six floats of 4. At 1000 objects a packet is 32,000 bytes,
    // which ENet splits over many datagrams.
    std::vector<std::uint8_t> states(static_cast<std::size_t>(n) * 32);
    Figures figures;
    std::uint32_t sentBefore = client->totalSentData + server->totalSentData;
    std::uint32_t packetsBefore = client->totalSentPackets + server->totalSentPackets;
    double cpuStart = cpu_seconds();
    double start = sys_time_ms();
    double lastSend = start;
    int frames = 0;
    while (sys_time_ms() - start < kSeconds * 1000.0) {
        for (int i = 0; i < n; ++i) {
            std::uint8_t* state = states.data() + static_cast<std::size_t>(i) * 32;
            // Six letters and the two written zeros make exactly the 8 bytes copied.
            std::memcpy(state, "object\0\0", 8);
            for (int f = 0; f < 6; ++f) {
                sys_write_f32le(state + 8 + 4 * f, static_cast<float>(frames + f));
            }
        }
        // Checked once a frame, so the gap is 100 ms rounded up to the next frame, and the first
        // packet leaves about 100 ms after the start.
        if (sys_time_ms() - lastSend >= 100.0) {
            lastSend = sys_time_ms();
            // Without flags ENet copies the data, so states can be rewritten in the next frame
            // while the packet is still queued.
            ENetPacket* packet = enet_packet_create(states.data(), states.size(), 0);
            enet_peer_send(toServer, 0, packet);
        }
        // This call sends what was queued above, so it comes before the server is drained. The
        // timeout of 0 keeps both from blocking the frame.
        enet_host_service(client, &event, 0);
        while (enet_host_service(server, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                for (int i = 0; i < n; ++i) {
                    float value = sys_read_f32le(event.packet->data + 32 * i + 8);
                    if (value != seen[static_cast<std::size_t>(i)]) {
                        seen[static_cast<std::size_t>(i)] = value;
                        figures.updates += 1;
                    }
                }
                // A received packet belongs to the receiver, which has to destroy it.
                enet_packet_destroy(event.packet);
            }
        }
        ++frames;
        sys_sleep(kFrame);
    }
    figures.cpuPerFrame = (cpu_seconds() - cpuStart) / frames;
    // Unsigned 32-bit subtraction, so the difference holds even if a counter wraps once during the
    // run.
    figures.bytes = client->totalSentData + server->totalSentData - sentBefore;
    figures.datagrams = client->totalSentPackets + server->totalSentPackets - packetsBefore;
    enet_peer_disconnect_now(toServer, 0);
    enet_host_destroy(client);
    enet_host_destroy(server);
    enet_deinitialize();
    return figures;
}

void BM_OurReplication(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Figures figures;
    for (auto _ : state) {
        figures = run_ours(n);
    }
    report(state, figures, n);
}

void BM_EnetReplication(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Figures figures;
    for (auto _ : state) {
        figures = run_enet(n);
    }
    report(state, figures, n);
}

} // namespace

// One iteration, as a run already lasts a fixed time; the counters, not the time column, carry the
// comparison.
BENCHMARK(BM_OurReplication)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnetReplication)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
