#pragma once

#include <mutex>

// The session lock: one lock for the whole process, held by everything that
// touches a session, its nodes or their bound objects' links (the parser on a
// receive thread, the builder on a send thread, net_tick and the dispatch on
// the game thread, and game code that works on its nodes). It is recursive:
// the dispatch's up-calls come back into the network (a proxy created from a
// create info adds its node; an event handler looks nodes up). It comes
// before a transport thread's own lock, never after it.
std::recursive_mutex& net_session_lock();

// Holds the session lock for its scope.
class NetLock {
public:
    NetLock() { net_session_lock().lock(); }
    ~NetLock() { net_session_lock().unlock(); }
    NetLock(const NetLock&) = delete;
    NetLock& operator=(const NetLock&) = delete;
};
