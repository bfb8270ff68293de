// net_peer ROLE SECONDS [VALUE [SET_AT]]: one machine of a LAN game for the
// namespace tests (net_namespace_test.py). ROLE is "host" or "join"; the
// ports and the broadcast address are the settings of the environment. The
// peer owns one node of three floats, written every frame (16 ms) as a
// type's syncNetNode writes it: VALUE three times, and from SET_AT seconds
// on 1.5, -2.25, 3.0. Its net services stand in for the world: a create
// info binds the remote node to a pretended proxy, whose three floats are
// read every frame. It prints, each line with the wall clock in seconds:
//   STATE <state> <time>         when the session state changes
//   SET <time>                   when it switches to the fixed values
//   SEEN <owner> <x> <y> <z> <time>  when a proxy reads other values
// and "END" after leaving the session when SECONDS have passed.

#include "net/DynamicNode.h"
#include "net/NetServices.h"
#include "net/Net_QEData.h"
#include "net/Net_Session.h"
#include "net/Net_World.h"
#include "net/net_lock.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

double wall_clock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct Proxy {
    DynamicNode* node = nullptr;
    float seen[3] = {};
    bool read = false;
};

std::vector<Proxy> proxies;
DynamicNode* own = nullptr;
std::uint32_t next_object = 0x1000;

int bind_proxy(std::uint32_t, Net_QECreateInfo&, DynamicNode& node) {
    node.boundObject.setId(next_object++);
    for (int i = 0; i < 3; ++i) {
        node.addField(9);
    }
    Proxy proxy;
    proxy.node = &node;
    node.addRef();
    proxies.push_back(proxy);
    return 1;
}

// The create info of the peer's own node: the parent id and a text.
void send_create_info(ResourceRef&) {
    auto* info = new Net_QECreateInfo(16, Net_UserMask::none());
    std::uint8_t parent[4];
    sys_write_u32le(parent, 4);
    info->write(parent, 4);
    info->write("peer", 4);
    own->queueMessage(info);
}

void write_own(const float values[3]) {
    for (int i = 0; i < 3; ++i) {
        if (void* field = own->fieldPtr(i)) {
            sys_write_f32le(field, values[i]);
        }
    }
}

void read_proxies() {
    for (Proxy& proxy : proxies) {
        float now[3] = {};
        bool complete = true;
        for (int i = 0; i < 3; ++i) {
            void* field = proxy.node->fieldPtr(i);
            complete = complete && field != nullptr;
            now[i] = field != nullptr ? sys_read_f32le(field) : 0.0f;
        }
        if (!complete || (proxy.read && std::memcmp(now, proxy.seen, sizeof(now)) == 0)) {
            continue;
        }
        std::memcpy(proxy.seen, now, sizeof(now));
        proxy.read = true;
        std::uint32_t owner = 0;
        std::uint32_t local = 0;
        Net_Session* session = net_world.session();
        if (session != nullptr) {
            session->nodeName(proxy.node, &owner, &local);
        }
        std::printf("SEEN %x %g %g %g %.3f\n", owner, now[0], now[1], now[2], wall_clock());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: net_peer host|join SECONDS [VALUE [SET_AT]]\n");
        return 2;
    }
    bool hosting = std::strcmp(argv[1], "host") == 0;
    double seconds = std::atof(argv[2]);
    float value = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 0.0f;
    double setAt = argc > 4 ? std::atof(argv[4]) : -1.0;
    net_services.createRemote = bind_proxy;
    net_services.sendCreateInfo = send_create_info;

    double start = sys_time_ms();
    {
        NetLock hold;
        if (hosting) {
            net_world.host();
        } else {
            net_world.join();
        }
        own = new DynamicNode;
        for (int i = 0; i < 3; ++i) {
            own->addField(9);
        }
        own->allocateData(0x00010005);
        own->boundObject.setId(0x777);
        own->addRef();
        net_world.netRoot()->addChild(own);
    }
    int state = -1;
    bool set = false;
    float values[3] = {value, value, value};
    while (sys_time_ms() - start < seconds * 1000.0) {
        {
            NetLock hold;
            double elapsed = (sys_time_ms() - start) * 0.001;
            if (!set && setAt >= 0.0 && elapsed >= setAt) {
                set = true;
                values[0] = 1.5f;
                values[1] = -2.25f;
                values[2] = 3.0f;
                std::printf("SET %.3f\n", wall_clock());
            }
            write_own(values);
            net_world.tick();
            if (net_world.state != state) {
                state = net_world.state;
                std::printf("STATE %d %.3f\n", state, wall_clock());
            }
            read_proxies();
        }
        std::fflush(stdout);
        sys_sleep(16.0f);
    }
    {
        NetLock hold;
        for (Proxy& proxy : proxies) {
            proxy.node->release();
        }
        proxies.clear();
        own->release();
    }
    net_world.leaveNow(1000);
    std::printf("END\n");
    return 0;
}
