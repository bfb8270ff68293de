/*
 * Sends one datagram per step, either a waiting out-of-band message or the session's next game
 * packet. start prepares a broadcast socket for the worker. step fills sendBuffer, through
 * takeMessage or from buildPacket, and sendBytes sends it. Until a message names its own
 * destination, ip and port stay at the broadcast address and the thread's port.
 */
#include "net/UDP_OUT.h"

#include "host/sockets/ws_settings.h"
#include "net/Net_Address.h"
#include "net/Net_OobMessage.h"
#include "net/Net_Packet.h"
#include "net/Net_Session.h"
#include "net/net_lock.h"
#include "net/net_log.h"

#include <cstring>

UDP_OUT::UDP_OUT(std::uint16_t port) : Net_Thread(port) {
    net_log_text("UDP_OUT THREAD INIT!\r\n");
}

UDP_OUT::~UDP_OUT() {
    net_log_text("UDP_OUT THREAD DEINIT!\r\n");
}

void UDP_OUT::start(Net_Session* session) {
    Net_Thread::start(session);
    WsSocket made = openSocket();
    if (made == WS_INVALID_SOCKET) {
        return;
    }
    broadcast = ws_net_broadcast();
    int on = 1;
    int readBack = 0;
    int size = static_cast<int>(sizeof(readBack));
    ws_setsockopt(made, WS_SOL_SOCKET, WS_SO_BROADCAST, &on, static_cast<int>(sizeof(on)));
    ws_getsockopt(made, WS_SOL_SOCKET, WS_SO_BROADCAST, &readBack, &size);
    // The value read back decides, not the result of the set call, so a socket that did not take
    // the option is closed here.
    if (readBack == 0) {
        net_log_text("Hiba! A broadcast beallitasa nem sikerult!\r\n");
        ws_closesocket(made);
        return;
    }
    if (runOn(made)) {
        net_log_text("UPD_OUT Socket created \r\n");
    }
}

// No shutdown is needed, as the worker never blocks in a receive; it sees the flag after its
// current pause.
void UDP_OUT::stop() {
    stopRequested = 1;
}

// The caller presets ip and port, and they are overwritten only where the message names its own.
// The message is deleted here, so its address is read first.
int UDP_OUT::takeMessage(Net_OobMessage* message, std::uint32_t* ip, std::uint16_t* port) {
    int n = 0;
    if (Net_Packet* packet = message->toPacket()) {
        // A packet over 10000 bytes gives length 0 and is dropped whole, never cut short.
        n = packet->totalLength() <= kPacketBytes ? packet->totalLength() : 0;
        std::memcpy(sendBuffer, packet->data(), static_cast<std::size_t>(n));
        delete packet;
    }
    const Net_IpAddress& address = message->address();
    if (!address.usesBroadcast()) {
        *ip = address.ip();
    }
    if (!address.usesDefaultPort()) {
        *port = address.port();
    }
    delete message;
    return n;
}

void UDP_OUT::sendBytes(int n, std::uint32_t ip, std::uint16_t port) {
    if (n <= 0) {
        return;
    }
    WsSockAddrIn to;
    to.address = ws_htonl(ip);
    to.port = ws_htons(port);
    if (ws_sendto(socketNumber, sendBuffer, n, 0, &to) == WS_SOCKET_ERROR) {
        net_log("Hiba! Adatkuldes nem sikerult! Hiba kodja: %d\r\n", ws_last_error());
    }
}

void UDP_OUT::step() {
    std::uint32_t ip = broadcast;
    std::uint16_t port = portNumber;
    lock.lock();
    // Taken and cleared under the lock, so a message is sent once and a new one can be handed over
    // meanwhile.
    Net_OobMessage* message = pendingOob;
    pendingOob = nullptr;
    if (stopRequested != 0) {
        // What was handed over last (a LEAVE_REQ as the session ends) still
        // goes out before the socket closes.
        lock.unlock();
        if (message != nullptr) {
            sendBytes(takeMessage(message, &ip, &port), ip, port);
        }
        // The lock is free during the send and taken again because closeDown is entered with it
        // held.
        lock.lock();
        closeDown();
        return;
    }
    lock.unlock();
    int n = 0;
    if (message != nullptr) {
        n = takeMessage(message, &ip, &port);
    } else {
        NetLock hold;
        if (attachedSession != nullptr) {
            // The size limit passed here is the size of sendBuffer, so the copy below fits.
            Net_Packet* packet = attachedSession->buildPacket(Net_UserMask::all(), kPacketBytes);
            if (packet != nullptr) {
                n = packet->totalLength();
                std::memcpy(sendBuffer, packet->data(), static_cast<std::size_t>(n));
            }
        }
    }
    // Sending happens after the session lock is released, so a slow send does not hold up the game
    // thread.
    sendBytes(n, ip, port);
    worker.wait(kInterval);
}
