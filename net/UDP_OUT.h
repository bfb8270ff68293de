#pragma once

#include "net/Net_Thread.h"

#include <cstdint>

// A send thread: every 100 ms one datagram to the broadcast address
// (VARNOK_NET_BROADCAST) at its port: the out-of-band message waiting, if
// any (to its own address and port where it names them), else the next game
// packet of the session. Construction logs "UDP_OUT THREAD INIT!",
// destruction "UDP_OUT THREAD DEINIT!".
class UDP_OUT : public Net_Thread {
public:
    // Game packets hold at most this many bytes.
    static constexpr int kPacketBytes = 10000;
    // Milliseconds between two datagrams.
    static constexpr float kInterval = 100.0f;

    explicit UDP_OUT(std::uint16_t port);
    ~UDP_OUT() override;

    // Stores the session; unless running already, creates the socket with
    // broadcast allowed ("Hiba! Socket letrehozas nem sikerult! Hiba kodja: "
    // or "Hiba! A broadcast beallitasa nem sikerult!" on failure: the thread
    // then never runs) and starts the worker, logging "UPD_OUT Socket created ".
    void start(Net_Session* session) override;
    // 1: sends to IP addresses.
    int transportKind() const override { return 1; }
    // Sets the stop flag; the next step sends a message still waiting and
    // closes down.
    void stop() override;
    // One datagram, then the pause. The game packet's bytes are copied under
    // the session lock: the packet stays in the session's sent list, where
    // another thread's acknowledgement pass may delete it.
    void step() override;

private:
    // Sends n bytes of sendBuffer to ip:port; a failure logs "Hiba!
    // Adatkuldes nem sikerult! Hiba kodja: " with the error code.
    void sendBytes(int n, std::uint32_t ip, std::uint16_t port);
    // The out-of-band packet of message into sendBuffer, with its
    // destination. Result: its length, 0 when it cannot be made.
    int takeMessage(Net_OobMessage* message, std::uint32_t* ip, std::uint16_t* port);

    std::uint32_t broadcast = 0xFFFFFFFFu;
    std::uint8_t sendBuffer[kPacketBytes] = {};
};
