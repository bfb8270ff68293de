#pragma once

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_gl_functions.h"

// The device of the GL backend. It owns one OpenGL context on the device
// window and draws into its own back buffer (a framebuffer object with colour
// and depth renderbuffers of the back buffer's size and formats); Present
// copies that buffer over the window's client area and swaps. The back buffer
// keeps the last frame, which is what the read-back gives.
class GlDevice8 final : public Direct3DDevice8 {
public:
    GlDevice8(Direct3D8* direct3d, std::uint32_t adapter, std::uint32_t behaviourFlags,
              const D3dPresentParameters& parameters)
        : Direct3DDevice8(direct3d, adapter, behaviourFlags, parameters, false) {}
    ~GlDevice8() override;

    // Makes the context and the back buffer. D3DERR_NOTAVAILABLE when OpenGL
    // cannot run on the window, D3DERR_OUTOFVIDEOMEMORY when the buffers fail.
    HRESULT start();

protected:
    HRESULT lostAnswer() override;
    HRESULT clearRects(const std::vector<D3dRect>& rects, std::uint32_t flags, std::uint32_t color,
                       float z, std::uint32_t stencil) override;
    HRESULT applyViewport(const D3dViewport8& viewport) override;
    HRESULT showFrame() override;
    HRESULT remake(const D3dPresentParameters& parameters) override;
    HRESULT readPixels(D3dFrame* frame) override;
    HRESULT drawFilmFrame(const std::uint32_t* pixels, std::uint32_t width,
                          std::uint32_t height) override;

private:
    // Makes the context current when its window still exists.
    bool current();
    HRESULT fitWindow(const D3dPresentParameters& parameters);
    HRESULT makeBuffers(const D3dPresentParameters& parameters);
    void freeBuffers();

    void* context_ = nullptr;
    GlFunctions gl_;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
};
