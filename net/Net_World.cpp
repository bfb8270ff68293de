/*
 * Drives one machine's network state from tick: it starts the layer when needed, repeats join
 * requests, polls out-of-band messages and closes down on leaving. A session, its root node and
 * the net root are created together and torn down together. Methods take NetLock and call one
 * another while holding it, as host, start and createSession do, so the lock has to allow nesting.
 */
#include "net/Net_World.h"

#include "host/sockets/ws_settings.h"
#include "net/DynamicNode.h"
#include "net/Net_OobMessage.h"
#include "net/Net_Session.h"
#include "net/Net_Thread.h"
#include "net/UDP_IN.h"
#include "net/UDP_OUT.h"
#include "net/net_lock.h"
#include "net/net_log.h"
#include "net/net_wire.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_clock.h"

#include <cstring>

Net_World net_world;

namespace {

Net_Thread* make_send_thread(std::uint16_t port) {
    return new UDP_OUT(port);
}

} // namespace

void net_add_client_node(Net_Node* under) {
    auto* node = new DynamicNode;
    node->addField(12);
    node->addField(3);
    node->addField(9);
    node->addField(9);
    // The fields must be declared before their data is allocated, and fieldPtr is used only after
    // that. Numbers are then stored little-endian.
    node->allocateData(1);
    under->addChild(node);
    if (auto* name = static_cast<std::uint8_t*>(node->fieldPtr(0))) {
        // Seven bytes: six letters and the closing zero.
        std::memcpy(name, "Client", 7);
    }
    if (auto* number = static_cast<std::uint8_t*>(node->fieldPtr(1))) {
        sys_write_u32le(number, 27);
    }
    if (auto* first = static_cast<std::uint8_t*>(node->fieldPtr(2))) {
        sys_write_f32le(first, 123.456f);
    }
    if (auto* second = static_cast<std::uint8_t*>(node->fieldPtr(3))) {
        sys_write_f32le(second, 1.0f);
    }
}

Net_World::Net_World()
    : localPort(ws_net_port()), destPort(ws_net_dest_port()), sendThreadFactory(make_send_thread) {}

Net_World::~Net_World() {
    if (sessionRecord != nullptr) {
        shutdown();
    }
}

void Net_World::start(std::uint16_t port) {
    NetLock hold;
    if (sessionRecord != nullptr) {
        return;
    }
    // Milliseconds x 10000 pass 2^32 after seven minutes.
    auto ticks = static_cast<std::uint64_t>(sys_time_ms() * 10000.0);
    // The result lies between 1 and kNetLastUserId, never 0. At 500000 ms the ticks are
    // 5000000000; modulo 0x3FFFFFFF that leaves 705032708, so the id is 705032709.
    auto user = static_cast<std::uint32_t>(ticks % kNetLastUserId) + 1;
    net_log("My UserID=%x\r\n", user);
    localPort = port;
    createSession(user);
    sessionRecord->attachThread(new UDP_IN(port));
    sessionRecord->attachThread(new UDP_OUT(port));
    net_add_client_node(netRootRef.get());
}

void Net_World::createSession(std::uint32_t userId) {
    NetLock hold;
    if (sessionRecord != nullptr) {
        return;
    }
    // The root comes first because the session is constructed with a pointer to it.
    rootNode.reset(new Net_RootNode);
    sessionRecord = new Net_Session(rootNode.get(), userId);
    localUser = sessionRecord->localUserId();
    netRootRef.reset(rootNode.get());
}

void Net_World::shutdown() {
    NetLock hold;
    if (sessionRecord != nullptr && rootNode.get() != nullptr) {
        // The tree is removed while the session still lives. The session is deleted next, and the
        // root it was given is released only after that.
        rootNode->remove();
    }
    delete sessionRecord;
    sessionRecord = nullptr;
    netRootRef.reset();
    rootNode.reset();
}

void Net_World::host() {
    NetLock hold;
    // The state changes even when a session already lives; start then does nothing.
    state = NET_STATE_CONNECTED;
    start(localPort);
}

void Net_World::join() {
    NetLock hold;
    state = NET_STATE_JOINING;
    start(localPort);
}

void Net_World::leave() {
    NetLock hold;
    state = NET_STATE_LEAVING;
}

void Net_World::leaveNow(int milliseconds) {
    {
        NetLock hold;
        if (sessionRecord == nullptr) {
            return;
        }
        state = NET_STATE_LEAVING;
        tick();
    }
    // The lock has been dropped by now. Transport steps need it to finish, so holding it here
    // would stall them until the time ran out.
    double end = sys_time_ms() + milliseconds;
    // The count covers the whole process, so threads of another Net_World also prolong the wait,
    // up to the limit.
    while (Net_Thread::liveCount() > 0 && sys_time_ms() < end) {
        sys_sleep(1.0f);
    }
}

void Net_World::tick() {
    NetLock hold;
    double now = sys_time_ms() * 0.001;
    switch (state) {
    case NET_STATE_OFF:
        return;
    case NET_STATE_JOINING:
        start(localPort);
        // Requests are spaced by time and not by frame: after one at 10.0 s, a tick at 10.4 s
        // sends nothing and one at 10.6 s sends again.
        if (now - lastJoinRequest > 0.5) {
            lastJoinRequest = now;
            sendJoinMessage(1, 0, destPort, true);
            net_log_text("JOIN_REQ sent\r\n");
        }
        break;
    case NET_STATE_CONNECTED:
        start(localPort);
        dispatch();
        break;
    default:
        break;
    }
    // At most one message is handled per tick, so a backlog drains at under ten a second.
    if (sessionRecord != nullptr && now - lastPoll > 0.1) {
        lastPoll = now;
        pollOob();
    }
    // Tested after the poll, so a leaving world may still handle one message. The request is sent
    // before shutdown because it needs the session's threads.
    if (state == NET_STATE_LEAVING) {
        if (sessionRecord != nullptr) {
            sendJoinMessage(4, 0, destPort, true);
            net_log_text("LEAVE_REQ sent\r\n");
            netRootRef.reset();
            shutdown();
        }
        state = NET_STATE_OFF;
    }
}

void Net_World::pollOob() {
    NetLock hold;
    if (sessionRecord == nullptr) {
        return;
    }
    // The message belongs to this method once taken, so it is deleted after handling.
    if (Net_OobMessage* message = sessionRecord->takeOob()) {
        handleOob(*message);
        delete message;
    }
}

void net_start(std::uint16_t port) {
    net_world.start(port);
}

void net_tick() {
    net_world.tick();
}
