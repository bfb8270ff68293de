// The device's pixel shaders and its draws from memory.
#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_draw_names.h"
#include "host/d3d8/d3d8_names.h"

#include <cstring>

namespace {

constexpr std::uint32_t constantCount = 8;

} // namespace

// Looks up the handle bound by setPixelShader. The result is null for handle 0, which
// createPixelShader never stores. The pointer leads into the map, so it must not be kept past
// deletePixelShader.
const D3dPixelShader* Direct3DDevice8::pixelShader() const {
    auto found = pixelShaders_.find(pixelShader_);
    return found != pixelShaders_.end() ? &found->second : nullptr;
}

HRESULT Direct3DDevice8::createPixelShader(const std::uint32_t* tokens, std::uint32_t* handle) {
    D3dPixelShader shader;
    D3dCaps8 caps = {};
    direct3d_->capsAnswer(adapter_, &caps);
    // The version test comes first, so an adapter below pixel shader 1.1 refuses the shader
    // without its tokens being parsed.
    bool read =
        caps.pixelShaderVersion >= d3d_ps_version(1, 1) && d3d_pixel_shader_parse(tokens, &shader);
    // A number is used up only when the parse succeeded and the caller can receive it; 0 stands
    // for failure from here on.
    std::uint32_t made = read && handle != nullptr ? nextPixelShader_++ : 0;
    if (recording()) {
        log("CreatePixelShader(" + std::to_string(shader.instructions.size()) +
            " instructions) = " + std::to_string(made));
    }
    // Written on failure too, so the caller then holds 0, which setPixelShader takes as "no
    // shader".
    if (handle != nullptr) {
        *handle = made;
    }
    if (made == 0) {
        return D3DERR_INVALIDCALL;
    }
    pixelShaders_[made] = shader;
    return D3D_OK;
}

HRESULT Direct3DDevice8::setPixelShader(std::uint32_t handle) {
    if (recording()) {
        log("SetPixelShader(" + std::to_string(handle) + ")");
    }
    if (handle != 0 && pixelShaders_.count(handle) == 0) {
        return D3DERR_INVALIDCALL;
    }
    pixelShader_ = handle;
    ++stateChanges_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::getPixelShader(std::uint32_t* handle) {
    if (recording()) {
        log("GetPixelShader()");
    }
    if (handle == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *handle = pixelShader_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::deletePixelShader(std::uint32_t handle) {
    if (recording()) {
        log("DeletePixelShader(" + std::to_string(handle) + ")");
    }
    if (pixelShaders_.erase(handle) == 0) {
        return D3DERR_INVALIDCALL;
    }
    // A deleted shader must not stay bound: the handle falls back to 0, and that counts as a state
    // change just as setPixelShader(0) would.
    if (pixelShader_ == handle) {
        pixelShader_ = 0;
        ++stateChanges_;
    }
    return D3D_OK;
}

HRESULT Direct3DDevice8::setPixelShaderConstant(std::uint32_t first, const void* data,
                                                std::uint32_t count) {
    // Subtracting after first is known to be below 8 cannot wrap, whereas first + count could.
    // With first 6, a count of 2 passes and 3 is refused.
    bool valid = data != nullptr && first < constantCount && count <= constantCount - first;
    if (recording()) {
        std::string values;
        // A refused call is logged with empty brackets, since its data may be null or too short to
        // read.
        for (std::uint32_t n = 0; valid && n < count * 4; ++n) {
            float value;
            std::memcpy(&value, static_cast<const std::uint8_t*>(data) + n * 4, 4);
            values += (n == 0 ? "" : " ") + d3d_float_text(value);
        }
        log("SetPixelShaderConstant(" + std::to_string(first) + ", [" + values + "], " +
            std::to_string(count) + ")");
    }
    if (!valid) {
        return D3DERR_INVALIDCALL;
    }
    // A constant is four floats, 16 bytes: first 2 with count 3 writes 48 bytes from element 8 on.
    std::memcpy(&pixelConstants_[first * 4], data, count * 16);
    ++stateChanges_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::drawPrimitiveUP(D3dPrimitiveType type, std::uint32_t primitiveCount,
                                         const void* data, std::uint32_t stride) {
    if (recording()) {
        log("DrawPrimitiveUP(" + d3d_primitive_text(type) + ", " + std::to_string(primitiveCount) +
            ", " + std::to_string(stride) + ")");
    }
    std::uint32_t count = d3d_primitive_elements(type, primitiveCount);
    // Multiplied in 64 bits so that the limit below sees the true size: 65536 vertices of 65536
    // bytes would come out as 0 in 32 bits. The limit also makes the later cast to 32 bits
    // lossless.
    std::uint64_t bytes = std::uint64_t{count} * stride;
    if (!inScene_ || data == nullptr || stride == 0 || fvf_ == 0 || primitiveCount == 0 ||
        count == 0 || bytes > 0x10000000u) {
        return D3DERR_INVALIDCALL;
    }
    // Made at the first such draw, then kept and refilled by later ones.
    if (userVertices_ == nullptr) {
        userVertices_ = new Direct3DVertexBuffer8("UserVertices");
    }
    userVertices_->fill(data, static_cast<std::uint32_t>(bytes));
    if (stream_ != nullptr) {
        stream_->drop();
    }
    // The buffer is bound for the draw alone: the stream is empty afterwards.
    stream_ = userVertices_;
    // This reference pairs with the drop after the draw, so the device's own reference keeps
    // userVertices_ alive for the next call.
    stream_->hold();
    streamStride_ = stride;
    HRESULT result = drawAnswer({type, false, 0, count, 0, 0, 0});
    stream_->drop();
    stream_ = nullptr;
    streamStride_ = 0;
    return result;
}
