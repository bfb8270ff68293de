/*
 * Copies 4 x 4 matrices between the renderer's type and Direct3D's without transposing, and wraps
 * buffer lock and unlock so that null arguments and failed calls come back as false.
 */
#include "render/d3d8/rnd_device_objects.h"

#include "host/d3d8/Direct3DBuffer8.h"

D3dMatrix rnd_d3d_matrix(const Matrix4& matrix) {
    D3dMatrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = matrix.m[r][c];
        }
    }
    return out;
}

Matrix4 rnd_matrix4(const D3dMatrix& matrix) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = matrix.m[r][c];
        }
    }
    return out;
}

bool rnd_lock_buffer(Direct3DBuffer8* buffer, std::uint32_t offset, std::uint32_t size, void** data,
                     std::uint32_t flags) {
    if (data == nullptr) {
        return false;
    }
    *data = nullptr;
    if (buffer == nullptr) {
        return false;
    }
    std::uint8_t* bytes = nullptr;
    // The local pointer starts null and is copied out whatever the lock answers.
    bool locked = !d3d_failed(buffer->lock(offset, size, &bytes, flags));
    *data = bytes;
    return locked;
}

bool rnd_unlock_buffer(Direct3DBuffer8* buffer) {
    return buffer != nullptr && !d3d_failed(buffer->unlock());
}
