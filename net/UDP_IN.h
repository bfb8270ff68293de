#pragma once

#include "net/Net_Thread.h"

// The receive thread: bound to its port on every address, it hands each
// datagram to the session's receive entry (Net_Session::receivePacket) with
// the sender's address. Construction logs "UDP_IN THREAD INIT!", destruction
// "UDP_IN THREAD DEINIT!".
class UDP_IN : public Net_Thread {
public:
    explicit UDP_IN(std::uint16_t port);
    ~UDP_IN() override;

    // Stores the session; unless running already, creates and binds the
    // socket ("Hiba! Socket letrehozas nem sikerult! Hiba kodja: " or "Hiba!
    // Socket kotese a <port>. porthoz nem sikerult! Hiba kodja: " with the
    // error code on failure: the thread then never runs) and starts the
    // worker, logging "UPD_IN Socket bound to port <port>".
    void start(Net_Session* session) override;
    // Sets the stop flag and wakes the receive; the thread closes the socket.
    void stop() override;
    // One datagram: waits for it, then, unless a stop was asked for, hands it
    // to the session under the session lock.
    void step() override;
};
