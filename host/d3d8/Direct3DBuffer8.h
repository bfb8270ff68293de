#pragma once

#include "host/d3d8/Direct3DResource8.h"

#include <mutex>
#include <vector>

// A vertex or index buffer: its bytes in system memory, locked as a whole or
// in part. Lock refuses a range past the end and a second lock while one is
// held (D3DERR_INVALIDCALL); a size of 0 locks from the offset to the end.
// Unlock marks the bytes changed.
class Direct3DBuffer8 : public Direct3DResource8 {
public:
    HRESULT lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data,
                 std::uint32_t flags);
    HRESULT unlock();

    std::uint32_t length() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint32_t usage() const { return usage_; }
    D3dPool pool() const { return pool_; }
    // The bytes as last unlocked (game thread, outside a lock).
    const std::uint8_t* bytes() const { return bytes_.data(); }
    // The stand-in's own, for a device's own buffers: the bytes become a copy
    // of data (grown to length when shorter), marked changed; nothing logged.
    void fill(const void* data, std::uint32_t length);

protected:
    Direct3DBuffer8(Direct3DDevice8* device, const char* kind, std::uint32_t length,
                    std::uint32_t usage, D3dPool pool);
    // A buffer of the device's own, named as given and never logged.
    Direct3DBuffer8(const std::string& name, std::uint32_t usage, D3dPool pool)
        : Direct3DResource8(name, false), usage_(usage), pool_(pool) {}

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t usage_;
    D3dPool pool_;
    std::mutex lockGuard_;
    bool locked_ = false;
};

class Direct3DVertexBuffer8 final : public Direct3DBuffer8 {
public:
    Direct3DVertexBuffer8(Direct3DDevice8* device, std::uint32_t length, std::uint32_t usage,
                          std::uint32_t fvf, D3dPool pool)
        : Direct3DBuffer8(device, "VertexBuffer", length, usage, pool), fvf_(fvf) {}
    // A dynamic buffer of the device's own (DrawPrimitiveUP), filled by fill().
    explicit Direct3DVertexBuffer8(const std::string& name)
        : Direct3DBuffer8(name, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT), fvf_(0) {}

    HRESULT getDesc(D3dVertexBufferDesc* desc);
    std::uint32_t fvf() const { return fvf_; }

private:
    std::uint32_t fvf_;
};

class Direct3DIndexBuffer8 final : public Direct3DBuffer8 {
public:
    Direct3DIndexBuffer8(Direct3DDevice8* device, std::uint32_t length, std::uint32_t usage,
                         D3dFormat format, D3dPool pool)
        : Direct3DBuffer8(device, "IndexBuffer", length, usage, pool), format_(format) {}

    HRESULT getDesc(D3dIndexBufferDesc* desc);
    D3dFormat format() const { return format_; }

private:
    D3dFormat format_;
};
