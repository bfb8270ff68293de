/*
 * Hands out pointers into a byte vector and marks the contents changed when a lock ends or fill
 * replaces them. The mutex is held just for the length of each lock, unlock or fill call, so
 * locked_ is what keeps a second lock out while the game writes. A successful lock must be paired
 * with an unlock before the next one.
 */
#include "host/d3d8/Direct3DBuffer8.h"

#include <cstring>

Direct3DBuffer8::Direct3DBuffer8(Direct3DDevice8* device, const char* kind, std::uint32_t length,
                                 std::uint32_t usage, D3dPool pool)
    : Direct3DResource8(device, kind), bytes_(length), usage_(usage), pool_(pool) {}

HRESULT Direct3DBuffer8::lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data,
                              std::uint32_t flags) {
    if (recording()) {
        log("Lock(" + std::to_string(offset) + ", " + std::to_string(size) + ", " +
            std::to_string(flags) + ")");
    }
    if (data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *data = nullptr;
    // Added in 64 bits so the sum cannot wrap: offset 16 with size 0xFFFFFFF8 would come to 8 in
    // 32 bits and pass the range test.
    std::uint64_t end = std::uint64_t{offset} + size;
    std::lock_guard<std::mutex> hold(lockGuard_);
    if (locked_ || offset > bytes_.size() || end > bytes_.size()) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = true;
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT Direct3DBuffer8::unlock() {
    if (recording()) {
        log("Unlock()");
    }
    std::lock_guard<std::mutex> hold(lockGuard_);
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    touch();
    return D3D_OK;
}

HRESULT Direct3DVertexBuffer8::getDesc(D3dVertexBufferDesc* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage(), pool(), length(), fvf_};
    return D3D_OK;
}

HRESULT Direct3DIndexBuffer8::getDesc(D3dIndexBufferDesc* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {format_, D3DRTYPE_INDEXBUFFER, usage(), pool(), length()};
    return D3D_OK;
}

void Direct3DBuffer8::fill(const void* data, std::uint32_t length) {
    std::lock_guard<std::mutex> hold(lockGuard_);
    // Grows but does not shrink, so length() can exceed the data just copied.
    if (bytes_.size() < length) {
        bytes_.resize(length);
    }
    std::memcpy(bytes_.data(), data, length);
    touch();
}
