#pragma once

#include "platform/T_List.h"
#include "resources/ResourceRef.h"

#include <atomic>
#include <cstdint>

class ResourcePackage;

// Bits of ResourceLoadRequest::flags.
enum ResourceRequestFlag : uint32_t {
    RES_REQUEST_ARRIVED = 1u << 0, // the data (or its failure) arrived
    RES_REQUEST_DONE = 1u << 1,    // an update request's update reported done
    RES_REQUEST_IN_USE = 1u << 31,
};

// One record of the engine's load (and update) request pools: the resource to
// load and the data read for it. A background read's completion writes only
// data, then the arrived bit, then in flight 0 (release), on the reader
// thread; the game thread uses data only after it has seen in flight 0 with
// the arrived bit (acquire).
struct ResourceLoadRequest : T_ListNode {
    float b = 0.0f;
    float c = 0.0f;
    int32_t priority = 0; // passed to the asynchronous reader
    ResourceRef resource;
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> inFlight{0};
    uint8_t* data = nullptr; // owned; freed with ResourcePackage::freeData
    uint32_t length = 0;
    ResourcePackage* package = nullptr;
};
