#include "net/net_lock.h"

std::recursive_mutex& net_session_lock() {
    // Never destroyed: transport threads may still take it while the process
    // ends.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}
