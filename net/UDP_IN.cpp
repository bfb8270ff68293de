/*
 * Receives datagrams on one bound port and passes them to the attached session. start opens and
 * binds the socket, then gives it to the worker through runOn; from there step handles one
 * datagram per call. stop only raises a flag and shuts the socket down to end a blocked receive,
 * leaving the close to step.
 */
#include "net/UDP_IN.h"

#include "net/Net_Address.h"
#include "net/Net_Packet.h"
#include "net/Net_Session.h"
#include "net/net_lock.h"
#include "net/net_log.h"

namespace {

// Every datagram is received into a buffer of this size.
constexpr int kReceiveBytes = 0xFFFF;

} // namespace

UDP_IN::UDP_IN(std::uint16_t port) : Net_Thread(port) {
    net_log_text("UDP_IN THREAD INIT!\r\n");
}

UDP_IN::~UDP_IN() {
    net_log_text("UDP_IN THREAD DEINIT!\r\n");
}

void UDP_IN::start(Net_Session* session) {
    Net_Thread::start(session);
    WsSocket made = openSocket();
    if (made == WS_INVALID_SOCKET) {
        return;
    }
    WsSockAddrIn local;
    local.address = ws_htonl(WS_INADDR_ANY);
    local.port = ws_htons(portNumber);
    if (ws_bind(made, &local) != 0) {
        net_log("Hiba! Socket kotese a %d. porthoz nem sikerult! Hiba kodja: %d\r\n", portNumber,
                ws_last_error());
        ws_closesocket(made);
        return;
    }
    if (runOn(made)) {
        net_log("UPD_IN Socket bound to port %d\r\n", portNumber);
    }
}

void UDP_IN::stop() {
    stopRequested = 1;
    if (running != 0 && socketNumber != WS_INVALID_SOCKET) {
        ws_shutdown(socketNumber, WS_SD_BOTH);
    }
}

void UDP_IN::step() {
    auto* packet = new Net_Packet(kReceiveBytes);
    WsSockAddrIn from;
    int received = WS_SOCKET_ERROR;
    // Without a full-sized buffer nothing is received, and the step ends in the same pause as a
    // socket error.
    if (packet != nullptr && packet->capacity() == kReceiveBytes) {
        received = ws_recvfrom(socketNumber, packet->data(), kReceiveBytes, 0, &from);
    }
    lock.lock();
    // closeDown is entered with the thread's lock held, and this path does no unlock of its own.
    if (stopRequested != 0) {
        delete packet;
        closeDown();
        return;
    }
    // Released before NetLock is taken below, because the session lock must never be requested
    // while holding this one.
    lock.unlock();
    if (received > 0) {
        Net_IpAddress sender;
        sender.setIp(ws_ntohl(from.address));
        sender.setPort(ws_ntohs(from.port));
        NetLock hold;
        if (attachedSession != nullptr) {
            attachedSession->receivePacket(*packet, received, sender);
        }
    } else if (received < 0) {
        worker.wait(10.0f); // a failing socket is not polled flat out
    }
    delete packet;
}
