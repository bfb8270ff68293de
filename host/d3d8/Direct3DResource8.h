#pragma once

#include "host/d3d8/d3d8_draw_types.h"

#include <atomic>
#include <cstdint>
#include <string>

class Direct3DDevice8;

// What a backend keeps beside a resource (the GL backend's buffer and texture
// objects). Made and used on the game thread only; a resource's release hands
// it to the game-thread work queue (host/d3d8/d3d8_work_queue.h) to be deleted.
class D3dBackendObject {
public:
    virtual ~D3dBackendObject() = default;
};

// The base of buffers, surfaces and textures: a reference count, the name the
// record log calls it by ("VertexBuffer#2": kind and number in the order the
// device made them) and a change count that every unlock and every write of
// its bytes raises, so a backend knows when its copy is stale.
//
// Every resource keeps its bytes in system memory, except the surfaces that
// live in the backend (render targets, depth surfaces, the back buffer); the
// GL backend makes its objects from those bytes at first use. Creation on the
// device, locks, unlocks, SetLOD and release may run on any thread and touch
// only the resource itself; the caller serialises them against drawing (the
// renderer's texture semaphore).
class Direct3DResource8 {
public:
    Direct3DResource8(const Direct3DResource8&) = delete;
    Direct3DResource8& operator=(const Direct3DResource8&) = delete;

    virtual std::uint32_t addRef();
    // Result: the references left; at 0 the resource is gone and its backend
    // object queued for deletion.
    virtual std::uint32_t release();
    // The references the device keeps while a resource is bound (stream,
    // indices, texture stage, render target); not logged.
    virtual void hold();
    virtual void drop();

    const std::string& name() const { return name_; }
    std::uint32_t changes() const { return changes_.load(std::memory_order_acquire); }
    // Marks the bytes changed.
    void touch() { changes_.fetch_add(1, std::memory_order_acq_rel); }

    D3dBackendObject* backendObject() const { return backend_; }
    // Takes the object over (game thread); a previous one is deleted.
    void setBackendObject(D3dBackendObject* object);

protected:
    Direct3DResource8(Direct3DDevice8* device, const char* kind);
    // A resource inside another (a texture's level), named by its caller.
    Direct3DResource8(std::string name, bool recording);
    virtual ~Direct3DResource8();

    // Adds "Name.call" to the record log when the device records; callers
    // ask recording() first, so no text is made otherwise.
    void log(const std::string& call) const;
    bool recording() const { return recording_; }

private:
    std::string name_;
    bool recording_;
    std::atomic<std::uint32_t> references_{1};
    std::atomic<std::uint32_t> changes_{1};
    D3dBackendObject* backend_ = nullptr;
};
