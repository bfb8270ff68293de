#pragma once

#include "platform/T_List.h"
#include "platform/sys_memory.h"
#include "resources/ResourceRef.h"

#include <atomic>
#include <cstdint>

class ResourcePackage;

// Bits of ResourceLoadRequest::flags.
enum ResourceRequestFlag : uint32_t {
    RES_REQUEST_ARRIVED = 1u << 0, // the data (or its failure) arrived
    RES_REQUEST_DONE = 1u << 1,    // an update request's update reported done
    RES_REQUEST_NO_READ = 1u << 2, // a load of a loaded record: no read was made
    RES_REQUEST_IN_USE = 1u << 31,
};

// One record of the engine's load (and update) request pools: the resource to
// load and the data read for it. Requests are pre-allocated and recycled, so
// queuing never allocates.
//
// Threads: the game thread owns the request. While a read is in flight the
// reader thread's completion (res_load_complete) writes only data, buffer,
// the arrived bit and the in-flight word, in that order, the last two with
// release; the game thread uses data only after it has seen in flight 0 with
// the arrived bit (acquire).
struct ResourceLoadRequest : T_ListNode {
    float b = 0.0f; // the two extra acquire arguments, kept and not otherwise used
    float c = 0.0f;
    int32_t priority = 0; // passed to the asynchronous reader
    ResourceRef resource;
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> inFlight{0};
    uint8_t* data = nullptr; // owned; freed with ResourcePackage::freeData
    // The buffer of the outstanding read, owned by the request until the
    // completion takes it into data (or frees it on failure); a read
    // cancelled before it ran leaves it here for the game thread to free.
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    ResourcePackage* package = nullptr;

    bool arrived() const {
        return (flags.load(std::memory_order_acquire) & RES_REQUEST_ARRIVED) != 0;
    }
    // Frees data and buffer. Only when no read of the request can still run.
    void freeBytes() {
        sys_free(data);
        data = nullptr;
        sys_free(buffer);
        buffer = nullptr;
    }
};
