/*
 * Manages a transport thread's lifetime: its reference count, its socket and worker, and a mailbox
 * for one out-of-band message. A start goes through openSocket and then runOn; the worker's final
 * step ends in closeDown, which drops the reference runOn took. The object can therefore outlive
 * its session until that step has run.
 */
#include "net/Net_Thread.h"

#include "net/Net_OobMessage.h"
#include "net/net_log.h"

#include <atomic>

namespace {

std::atomic<int> live_threads{0};

} // namespace

Net_Thread::Net_Thread(std::uint16_t port) : portNumber(port) {
    worker.create();
    ++live_threads;
}

Net_Thread::~Net_Thread() {
    delete pendingOob;
    worker.destroy();
    // Counted down after the worker is destroyed, because Net_World::leaveNow waits for this count
    // to reach zero.
    --live_threads;
}

int Net_Thread::liveCount() {
    return live_threads.load();
}

void Net_Thread::start(Net_Session* session) {
    attachedSession = session;
}

// The mailbox holds one message, so a second one set before the first is taken replaces it. The
// old one is deleted outside the lock to keep the locked part short.
void Net_Thread::setPendingOob(Net_OobMessage* message) {
    lock.lock();
    Net_OobMessage* replaced = pendingOob;
    pendingOob = message;
    lock.unlock();
    delete replaced;
}

Net_OobMessage* Net_Thread::takePendingOob() {
    lock.lock();
    Net_OobMessage* message = pendingOob;
    pendingOob = nullptr;
    lock.unlock();
    return message;
}

void Net_Thread::addRef() {
    lock.lock();
    ++references;
    lock.unlock();
}

void Net_Thread::release(bool stopIfAttached) {
    lock.lock();
    if (attached != 0 && stopIfAttached) {
        stop();
        attachedSession = nullptr;
        attached = 0;
    }
    // The count is copied under the lock, so only the caller that brought it to zero deletes. The
    // lock is a member and must be released before the object goes.
    int left = --references;
    lock.unlock();
    if (left <= 0) {
        delete this;
    }
}

bool Net_Thread::isRunning() {
    lock.lock();
    bool answer = running != 0;
    lock.unlock();
    return answer;
}

WsSocket Net_Thread::openSocket() {
    lock.lock();
    bool already = running != 0;
    lock.unlock();
    if (already) {
        return WS_INVALID_SOCKET;
    }
    ws_startup(1);
    WsSocket made = ws_socket(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP);
    if (made == WS_INVALID_SOCKET) {
        net_log("Hiba! Socket letrehozas nem sikerult! Hiba kodja: %d\r\n", ws_last_error());
    }
    return made;
}

bool Net_Thread::runOn(WsSocket socket) {
    lock.lock();
    socketNumber = socket;
    running = 1;
    stopRequested = 0;
    // Taken before the worker starts, since its last step may drop this reference at any moment
    // after that.
    ++references;
    lock.unlock();
    if (worker.start(this) == 0) {
        return true;
    }
    lock.lock();
    ws_closesocket(socketNumber);
    socketNumber = WS_INVALID_SOCKET;
    running = 0;
    --references;
    lock.unlock();
    return false;
}

void Net_Thread::closeDown() {
    if (socketNumber != WS_INVALID_SOCKET) {
        ws_closesocket(socketNumber);
        socketNumber = WS_INVALID_SOCKET;
    }
    ws_cleanup();
    worker.requestStop();
    running = 0;
    stopRequested = 0;
    // Must come before release, which takes the same lock and may delete the object.
    lock.unlock();
    release(false);
}
