#pragma once

#include "host/d3d8/Direct3DResource8.h"
#include "host/d3d8/d3d8_gl_functions.h"

class GlDevice8;

// The GL object the GL backend keeps beside a buffer, texture or depth
// surface: its name, the resource's change count it was last filled from,
// and whether the resource manager may evict it. The device knows every
// object it made; an object whose device went first only frees its record
// (the context took the names with it).
class GlObject8 final : public D3dBackendObject {
public:
    enum Kind { BUFFER, TEXTURE, RENDERBUFFER };

    GlObject8(GlDevice8* owner, Kind kind, bool managed);
    ~GlObject8() override;

    // Frees the GL name (the context is current); the object is filled anew
    // at its next use.
    void freeName();
    // The device is gone: nothing is left to free.
    void orphan() { owner_ = nullptr; }

    Kind kind() const { return kind_; }
    bool managed() const { return managed_; }

    GLuint name = 0;
    std::uint32_t filled = 0; // the resource's change count at the last fill
    GLenum internalFormat = 0;

private:
    GlDevice8* owner_;
    Kind kind_;
    bool managed_;
};
