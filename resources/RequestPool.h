#pragma once

#include "platform/T_List.h"
#include "resources/ResourceLoadRequest.h"

// A fixed set of requests on two lists: active ones in queue order and free
// ones, the next to be taken first. Game thread only.
class RequestPool {
public:
    RequestPool() = default;
    ~RequestPool() { release(); }
    RequestPool(const RequestPool&) = delete;
    RequestPool& operator=(const RequestPool&) = delete;

    // Allocates count requests, all free in address order. Result 0, or -1
    // when they cannot be allocated (the pool then has none). Again: the old
    // requests are released first.
    int init(int count);
    // Releases every request's handle and bytes and frees the requests.
    void release();

    // The first free request, or null when none is left; it stays free.
    ResourceLoadRequest* firstFree() const {
        return static_cast<ResourceLoadRequest*>(freeList.first());
    }
    ResourceLoadRequest* firstActive() const {
        return static_cast<ResourceLoadRequest*>(activeList.first());
    }
    static ResourceLoadRequest* next(ResourceLoadRequest* request) {
        return static_cast<ResourceLoadRequest*>(request->next());
    }
    // Moves a request to the end of the active list.
    void activate(ResourceLoadRequest* request);
    // Moves a request to the front of the free list.
    void recycle(ResourceLoadRequest* request);

    int size() const { return count; }
    // Counts by walking; for tests and statistics.
    int activeCount() const;
    int freeCount() const;

private:
    ResourceLoadRequest* records = nullptr;
    int count = 0;
    T_List activeList;
    T_List freeList;
};

// Requests of each pool.
constexpr int RES_LOAD_REQUESTS = 1024;
constexpr int RES_UPDATE_REQUESTS = 16384;
