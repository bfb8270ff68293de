/*
 * Counts references to a resource and deletes it when the last one goes. The count starts at one,
 * for the creator; addRef and release are the logged calls, hold and drop the silent ones, and all
 * four work on the same count.
 */
#include "host/d3d8/Direct3DResource8.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/d3d8/d3d8_work_queue.h"

#include <utility>

Direct3DResource8::Direct3DResource8(Direct3DDevice8* device, const char* kind)
    : name_(std::string(kind) + "#" + std::to_string(device->nextResourceNumber(kind))),
      recording_(device->recording()) {}

Direct3DResource8::Direct3DResource8(std::string name, bool recording)
    : name_(std::move(name)), recording_(recording) {}

Direct3DResource8::~Direct3DResource8() {
    if (backend_ != nullptr) {
        // The work may run after this resource is gone, so it captures a copy of the pointer and
        // not the resource.
        D3dBackendObject* object = backend_;
        d3d_queue_game_thread_work([object] { delete object; });
    }
}

std::uint32_t Direct3DResource8::addRef() {
    if (recording()) {
        log("AddRef()");
    }
    return references_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

std::uint32_t Direct3DResource8::release() {
    if (recording()) {
        log("Release()");
    }
    // The result is kept in a local because no member may be touched after the delete.
    std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

void Direct3DResource8::hold() {
    references_.fetch_add(1, std::memory_order_acq_rel);
}

void Direct3DResource8::drop() {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

void Direct3DResource8::setBackendObject(D3dBackendObject* object) {
    // Setting the same object again must do nothing, or it would be deleted and then kept.
    if (backend_ != object) {
        delete backend_;
        backend_ = object;
    }
}

void Direct3DResource8::log(const std::string& call) const {
    if (recording_) {
        d3d_record_log_note((name_ + "." + call).c_str());
    }
}
