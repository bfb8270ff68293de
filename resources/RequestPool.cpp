/*
 * Keeps one array of requests and threads its elements onto a free and an active list, so taking
 * or returning a request only relinks it and allocates nothing. A caller looks at the first free
 * request, activates it, and recycles it when the work is done.
 */
#include "resources/RequestPool.h"

#include "platform/AsyncFileReader.h"

#include <new>

int RequestPool::init(int wanted) {
    // The old array goes first, so count is 0 on both failure returns below.
    release();
    if (wanted <= 0) {
        return -1;
    }
    records = new (std::nothrow) ResourceLoadRequest[wanted];
    if (records == nullptr) {
        return -1;
    }
    count = wanted;
    for (int i = 0; i < count; ++i) {
        freeList.append(&records[i]);
    }
    return 0;
}

void RequestPool::release() {
    if (records == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The reader must be done with a request before it goes.
        if (records[i].inFlight.load(std::memory_order_acquire) != 0) {
            AsyncFileReader::instance().cancelUser(&records[i]);
        }
        records[i].freeBytes();
        records[i].resource.release();
    }
    // Each request unlinks itself from its list as it dies.
    delete[] records;
    records = nullptr;
    count = 0;
}

void RequestPool::activate(ResourceLoadRequest* request) {
    // A request sits on one list at a time, so it leaves its current list before it joins the
    // other.
    request->unlink();
    activeList.append(request);
}

void RequestPool::recycle(ResourceLoadRequest* request) {
    request->unlink();
    // Going to the front makes the last recycled request the next one firstFree returns.
    freeList.prepend(request);
}

int RequestPool::activeCount() const {
    int n = 0;
    for (T_ListNode* node = activeList.first(); node != nullptr; node = node->next()) {
        ++n;
    }
    return n;
}

int RequestPool::freeCount() const {
    int n = 0;
    for (T_ListNode* node = freeList.first(); node != nullptr; node = node->next()) {
        ++n;
    }
    return n;
}
