// The session's transport threads and the out-of-band messages it hands them.
#include "net/Net_Session.h"

#include "net/Net_OobMessage.h"
#include "net/Net_Thread.h"
#include "net/net_lock.h"

void Net_Session::attachThread(Net_Thread* thread) {
    if (thread == nullptr) {
        return;
    }
    NetLock hold;
    // The list's own reference is taken before the thread is linked and started. New threads go to
    // the head, so searches meet the latest one first.
    thread->addRef();
    thread->nextThread = threads;
    threads = thread;
    thread->start(this);
}

// Takes ownership of the message: the first thread of the address's kind receives it, and without
// such a thread it is deleted. The caller must not use it afterwards.
void Net_Session::sendOob(Net_OobMessage* message) {
    if (message == nullptr) {
        return;
    }
    NetLock hold;
    message->setSenderId(localUser);
    for (Net_Thread* thread = threads; thread != nullptr; thread = thread->nextThread) {
        if (thread->transportKind() == message->address().kind()) {
            thread->setPendingOob(message);
            return;
        }
    }
    delete message;
}

bool Net_Session::sendsToPort(std::uint16_t port) const {
    for (Net_Thread* thread = threads; thread != nullptr; thread = thread->nextThread) {
        // A thread of another kind on the same port does not count.
        if (thread->transportKind() == 1 && thread->port() == port) {
            return true;
        }
    }
    return false;
}
