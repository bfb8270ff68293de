#pragma once

#include "host/d3d8/Direct3DResource8.h"
#include "host/d3d8/d3d8_draw_types.h"
#include "platform/Matrix4.h"

// Small helpers the driver's records share.

// Releases a Direct3D object when there is one and clears the pointer, so a
// second release does nothing.
template <class T>
void rnd_release_object(T*& object) {
    if (object != nullptr) {
        object->release();
        object = nullptr;
    }
}

class Direct3DBuffer8;

// A buffer's lock and unlock: false without a buffer or when the layer
// refuses (*data is then null).
bool rnd_lock_buffer(Direct3DBuffer8* buffer, std::uint32_t offset, std::uint32_t size, void** data,
                     std::uint32_t flags);
bool rnd_unlock_buffer(Direct3DBuffer8* buffer);

// The renderer's matrices into the layer's records and back, field by field
// (both are rows of the row-vector form).
D3dMatrix rnd_d3d_matrix(const Matrix4& matrix);
Matrix4 rnd_matrix4(const D3dMatrix& matrix);
