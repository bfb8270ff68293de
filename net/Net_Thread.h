#pragma once

#include "host/sockets/ws_sockets.h"
#include "platform/Mutex.h"
#include "platform/Runnable.h"
#include "platform/WorkerThread.h"

#include <cstdint>

class Net_OobMessage;
class Net_Session;

// A transport thread attached to a session: a worker thread (below-normal
// priority) that calls step over and over, with its socket and port and at
// most one out-of-band message waiting to be sent. UDP_IN receives, UDP_OUT
// sends.
//
// Reference counted: the session's list holds one reference, a started
// thread one more, dropped by its last step; the object is deleted with the
// last. The session lets its threads go when it ends: each attached one is
// stopped and forgets the session, so that its next step closes down.
//
// Locks: the thread's own lock guards its flags, socket and waiting message;
// it is never held while the session lock is taken (the session lock comes
// first), so steps drop it before they build or parse. The session pointer
// is written and read under the session lock only.
class Net_Thread : public Runnable {
public:
    // Log texts end with "\r\n" (net_log).
    explicit Net_Thread(std::uint16_t port);
    // Deletes the waiting message; the worker thread's entry is freed.
    ~Net_Thread() override;
    Net_Thread(const Net_Thread&) = delete;
    Net_Thread& operator=(const Net_Thread&) = delete;

    // Stores the session (called under the session lock).
    virtual void start(Net_Session* session);
    // -1: no transport. A send thread takes out-of-band messages whose
    // address is of its kind.
    virtual int transportKind() const { return -1; }
    // Keeps message to send next, deleting one still waiting.
    virtual void setPendingOob(Net_OobMessage* message);
    // Asks a started thread to stop (under the thread's lock).
    virtual void stop() {}

    void addRef();
    // Under the lock: an attached thread asked to stop is stopped and
    // forgets the session (called under the session lock then); then one
    // reference goes, and the object with the last.
    void release(bool stopIfAttached);
    // The waiting message, now the caller's; null when none.
    Net_OobMessage* takePendingOob();

    std::uint16_t port() const { return portNumber; }
    Net_Session* session() const { return attachedSession; }
    Net_Thread* next() const { return nextThread; }
    bool isRunning();

    // Thread objects alive in the process (for tests of the session's end:
    // a stopped thread goes some time after its session).
    static int liveCount();

protected:
    // The start of a thread that is not running yet: a new UDP socket, or
    // WS_INVALID_SOCKET when the thread runs already or the socket cannot be
    // made ("Hiba! Socket letrehozas nem sikerult! Hiba kodja: " with the
    // error code).
    WsSocket openSocket();
    // Runs the worker on the socket: running, a reference for the running
    // thread, the worker started. False (the socket closed) when the worker
    // cannot start.
    bool runOn(WsSocket socket);
    // Ends a stop-requested step: the socket is closed, the worker asked to
    // stop, the flags cleared, then the running reference goes (the object
    // may be gone afterwards). Called with the lock held; releases it.
    void closeDown();

    Net_Session* attachedSession = nullptr;
    Net_OobMessage* pendingOob = nullptr;
    Mutex lock;
    int references = 0;
    std::uint8_t attached = 1;
    WorkerThread worker;
    std::uint8_t running = 0;
    std::uint8_t stopRequested = 0;
    WsSocket socketNumber = WS_INVALID_SOCKET;
    std::uint16_t portNumber = 0;

private:
    friend class Net_Session;
    Net_Thread* nextThread = nullptr;
};
