#pragma once

#include "host/d3d8/d3d8_types.h"

#include <string>
#include <vector>

class Direct3D8;
class Direct3DBaseTexture8;

// The back buffer's pixels as read back for tests: rows from the top, each
// pixel 0xAARRGGBB (formats without alpha read 0xFF).
struct D3dFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x]; }
};

// The rendering device of one window. Made by Direct3D8::createDevice;
// reference counted (created with one reference; the last release runs the
// queued game-thread work, frees the device and drops its reference to the
// Direct3D object). Game thread only, except where a call says otherwise.
//
// Coordinates count rows from the top of the back buffer in viewports, clear
// rectangles and read-back. Clear covers only the viewport.
class Direct3DDevice8 {
public:
    virtual ~Direct3DDevice8();
    Direct3DDevice8(const Direct3DDevice8&) = delete;
    Direct3DDevice8& operator=(const Direct3DDevice8&) = delete;

    std::uint32_t addRef();
    std::uint32_t release();

    // D3D_OK, or D3DERR_DEVICELOST when the device can no longer draw (its
    // window is gone, or the record backend answers so).
    HRESULT testCooperativeLevel();
    HRESULT getDeviceCaps(D3dCaps8* caps);
    // Windowed: the desktop mode. Full screen: the back buffer's size and
    // format (an alpha format as its X form) at the refresh rate asked for.
    HRESULT getDisplayMode(D3dDisplayMode* mode);

    // Remakes the back buffer and depth buffer from the parameters (filled in
    // as createDevice does); the viewport becomes the whole new back buffer
    // and its contents are undefined. D3DERR_INVALIDCALL inside a scene or for
    // parameters createDevice would refuse.
    HRESULT reset(D3dPresentParameters* parameters);

    // Shows the back buffer in the window, stretched over the client area.
    // Rectangles and the dirty region must be null and the window 0 or the
    // device window (D3DERR_INVALIDCALL otherwise). Runs the queued
    // game-thread work afterwards. D3DERR_DEVICELOST when the window is gone.
    HRESULT present(const D3dRect* sourceRect, const D3dRect* destRect, D3dWindow overrideWindow,
                    const void* dirtyRegion);

    // Runs the queued game-thread work, then starts the scene.
    // D3DERR_INVALIDCALL inside a scene.
    HRESULT beginScene();
    // D3DERR_INVALIDCALL outside a scene.
    HRESULT endScene();

    // Clears the viewport, or the given rectangles cut to the viewport (count
    // 0 or null rectangles: the whole viewport). Flags: D3DCLEAR_TARGET to the
    // colour (0xAARRGGBB), D3DCLEAR_ZBUFFER to z (0 to 1), D3DCLEAR_STENCIL to
    // the stencil value. D3DERR_INVALIDCALL for no or unknown flags, a depth
    // or stencil clear without such a buffer, z outside 0..1, or a count with
    // null rectangles.
    HRESULT clear(std::uint32_t count, const D3dRect* rects, std::uint32_t flags,
                  std::uint32_t color, float z, std::uint32_t stencil);

    // D3DERR_INVALIDCALL for a null record, a rectangle not inside the back
    // buffer, or a depth range outside 0..1 or reversed.
    HRESULT setViewport(const D3dViewport8* viewport);
    HRESULT getViewport(D3dViewport8* viewport);

    // Binds a texture to one of the 8 stages (null unbinds).
    HRESULT setTexture(std::uint32_t stage, Direct3DBaseTexture8* texture);

    // The stand-in's own: the back buffer's pixels into frame. D3D_OK, or
    // D3DERR_NOTAVAILABLE when nothing is drawn (record backend, lost device).
    HRESULT readBackBuffer(D3dFrame* frame);

    // The stand-in's own, for film playback: draws the picture (width x height
    // pixels 0xAARRGGBB, rows from the top) stretched over the whole back
    // buffer and shows it as present does, the queued game-thread work run
    // afterwards. The record backend logs FilmFrame(width, height, the
    // picture's centre pixel). D3DERR_INVALIDCALL for a null picture or a size
    // of 0; D3DERR_DEVICELOST when the window is gone.
    HRESULT showFilmFrame(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height);

    // The parameters the device runs with now (sizes and formats filled in).
    const D3dPresentParameters& presentParameters() const { return parameters_; }
    std::uint32_t behaviourFlags() const { return behaviourFlags_; }
    bool recording() const { return recording_; }

protected:
    Direct3DDevice8(Direct3D8* direct3d, std::uint32_t adapter, std::uint32_t behaviourFlags,
                    const D3dPresentParameters& parameters, bool recording);

    // Adds a line to the record log when recording.
    void log(const std::string& line) const;
    Direct3D8* direct3d() const { return direct3d_; }
    std::uint32_t adapter() const { return adapter_; }
    const D3dViewport8& viewport() const { return viewport_; }

    // Backend work, for arguments already checked. Rectangles are inside the
    // back buffer, rows from the top.
    virtual HRESULT lostAnswer() = 0;
    virtual HRESULT clearRects(const std::vector<D3dRect>& rects, std::uint32_t flags,
                               std::uint32_t color, float z, std::uint32_t stencil) = 0;
    virtual HRESULT applyViewport(const D3dViewport8& viewport) = 0;
    virtual HRESULT showFrame() = 0;
    virtual HRESULT remake(const D3dPresentParameters& parameters) = 0;
    virtual HRESULT readPixels(D3dFrame* frame) = 0;
    // The picture of showFilmFrame into the back buffer; by default nothing.
    virtual HRESULT drawFilmFrame(const std::uint32_t* pixels, std::uint32_t width,
                                  std::uint32_t height);

private:
    Direct3D8* direct3d_;
    std::uint32_t adapter_;
    std::uint32_t behaviourFlags_;
    D3dPresentParameters parameters_;
    bool recording_;
    std::uint32_t references_ = 1;
    bool inScene_ = false;
    D3dViewport8 viewport_;
    Direct3DBaseTexture8* textures_[8] = {};
};
