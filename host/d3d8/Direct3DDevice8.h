#pragma once

#include "host/d3d8/D3dLight8.h"
#include "host/d3d8/d3d8_draw_types.h"
#include "host/d3d8/d3d8_pixel_shader.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class Direct3D8;
class Direct3DBaseTexture8;
class Direct3DTexture8;
class Direct3DSurface8;
class Direct3DVertexBuffer8;
class Direct3DIndexBuffer8;

// One draw as the device hands it to its backend: the primitive, the vertex
// range of a plain draw (first, count) or the index range of an indexed one
// (first index, index count, base vertex, used vertex range).
struct D3dDraw {
    D3dPrimitiveType type;
    bool indexed;
    std::uint32_t first;
    std::uint32_t count;
    std::int32_t baseVertex;
    std::uint32_t minIndex;
    std::uint32_t vertexCount;
};

// A light slot of the device: the record as last set (a light enabled before
// it was set is Direct3D's default white directional light along +z).
struct D3dLightSlot {
    D3dLight8 light;
    bool enabled;
};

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

    // Binds a texture to one of the 8 stages (null unbinds). The device keeps
    // a reference to what is bound (stage, stream, indices, render target,
    // depth surface) until it is unbound or the device goes.
    HRESULT setTexture(std::uint32_t stage, Direct3DBaseTexture8* texture);
    HRESULT getTexture(std::uint32_t stage, Direct3DBaseTexture8** texture);

    // Resources. Each returns D3D_OK with one reference in *out, or a failure
    // with *out null: D3DERR_INVALIDCALL for null outputs, a size of 0 or
    // beyond the device's limits, a pool or usage the kind cannot have, or a
    // format the backend does not offer for it; D3DERR_OUTOFVIDEOMEMORY when
    // the record backend's answers say so (CreateTexture).
    // A vertex buffer with an FVF must hold at least one vertex.
    HRESULT createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                               D3dPool pool, Direct3DVertexBuffer8** out);
    // Format D3DFMT_INDEX16 or D3DFMT_INDEX32.
    HRESULT createIndexBuffer(std::uint32_t length, std::uint32_t usage, D3dFormat format,
                              D3dPool pool, Direct3DIndexBuffer8** out);
    // levels 0: the whole chain. D3DUSAGE_RENDERTARGET and
    // D3DUSAGE_DEPTHSTENCIL need D3DPOOL_DEFAULT; such textures live in the
    // backend.
    HRESULT createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                          std::uint32_t usage, D3dFormat format, D3dPool pool,
                          Direct3DTexture8** out);
    // A lockable system-memory surface of any format the stand-in can read.
    HRESULT createImageSurface(std::uint32_t width, std::uint32_t height, D3dFormat format,
                               Direct3DSurface8** out);
    HRESULT createDepthStencilSurface(std::uint32_t width, std::uint32_t height, D3dFormat format,
                                      std::uint32_t multiSample, Direct3DSurface8** out);
    // Copies rectangles (null: the whole source) between surfaces of one
    // format, each to its point in the target (null: the same place), without
    // stretching. D3DERR_INVALIDCALL for different formats, a rectangle or
    // point that leaves either surface, depth surfaces, DXT rectangles off the
    // block grid, or the same surface on both sides.
    HRESULT copyRects(Direct3DSurface8* source, const D3dRect* rects, std::uint32_t count,
                      Direct3DSurface8* target, const D3dPoint* points);
    // The screen as last presented into an A8R8G8B8 surface of the display
    // mode's size: the frame over the window's client area, black elsewhere
    // (the record backend: all opaque black).
    HRESULT getFrontBuffer(Direct3DSurface8* target);
    // The back buffer (index 0 only) with one reference.
    HRESULT getBackBuffer(std::uint32_t index, std::uint32_t type, Direct3DSurface8** out);
    // Draws go into target (a render-target surface: the back buffer or a
    // level of a render-target texture; null keeps the current one) with
    // depth (a depth surface at least the target's size, or null for none).
    // The viewport becomes the whole target.
    HRESULT setRenderTarget(Direct3DSurface8* target, Direct3DSurface8* depth);
    HRESULT getRenderTarget(Direct3DSurface8** out);
    HRESULT getDepthStencilSurface(Direct3DSurface8** out);
    // Evicts managed resources from the backend (they are made again at their
    // next use).
    HRESULT resourceManagerDiscardBytes(std::uint32_t bytes);

    // The vertex pipeline's state, stored with Direct3D's defaults.
    HRESULT setTransform(D3dTransformState state, const D3dMatrix* matrix);
    HRESULT getTransform(D3dTransformState state, D3dMatrix* matrix);
    HRESULT setLight(std::uint32_t index, const D3dLight8* light);
    HRESULT getLight(std::uint32_t index, D3dLight8* light);
    HRESULT lightEnable(std::uint32_t index, int enable);
    HRESULT getLightEnable(std::uint32_t index, int* enable);
    HRESULT setMaterial(const D3dMaterial8* material);
    HRESULT getMaterial(D3dMaterial8* material);
    HRESULT setRenderState(D3dRenderState state, std::uint32_t value);
    HRESULT getRenderState(D3dRenderState state, std::uint32_t* value);
    HRESULT setTextureStageState(std::uint32_t stage, D3dTextureStageState state,
                                 std::uint32_t value);
    HRESULT getTextureStageState(std::uint32_t stage, D3dTextureStageState state,
                                 std::uint32_t* value);

    // Streams and draws. The vertex shader is a flexible vertex format.
    HRESULT setVertexShader(std::uint32_t fvf);
    HRESULT getVertexShader(std::uint32_t* fvf);
    // Stream 0 only.
    HRESULT setStreamSource(std::uint32_t stream, Direct3DVertexBuffer8* buffer,
                            std::uint32_t stride);
    HRESULT setIndices(Direct3DIndexBuffer8* buffer, std::uint32_t baseVertexIndex);
    // D3DERR_INVALIDCALL outside a scene, without a stream (or indices), for
    // an unknown primitive or a range past the end of the buffers.
    HRESULT drawPrimitive(D3dPrimitiveType type, std::uint32_t startVertex,
                          std::uint32_t primitiveCount);
    HRESULT drawIndexedPrimitive(D3dPrimitiveType type, std::uint32_t minIndex,
                                 std::uint32_t numVertices, std::uint32_t startIndex,
                                 std::uint32_t primitiveCount);
    // Draws vertices from memory (stride bytes apart, in the vertex shader's
    // format): they are copied, drawn from stream 0, and stream 0 is empty
    // afterwards. D3DERR_INVALIDCALL outside a scene, for null data, a stride
    // of 0 or an unknown primitive.
    HRESULT drawPrimitiveUP(D3dPrimitiveType type, std::uint32_t primitiveCount, const void* data,
                            std::uint32_t stride);

    // Pixel shaders. A version 1.1 token stream (host/d3d8/d3d8_pixel_shader.h)
    // becomes a handle (1, 2, ... in creation order, never reused);
    // D3DERR_INVALIDCALL with *handle 0 for a null output, a stream the
    // stand-in does not run, or a device whose capabilities lack version 1.1.
    HRESULT createPixelShader(const std::uint32_t* tokens, std::uint32_t* handle);
    // Handle 0 draws through the texture stages again; an unknown handle is
    // D3DERR_INVALIDCALL. A program replaces the stages' colour and alpha
    // operations and the specular add; coordinates, fog and alpha test stay.
    HRESULT setPixelShader(std::uint32_t handle);
    HRESULT getPixelShader(std::uint32_t* handle);
    // Deleting the program in use returns to the stages.
    HRESULT deletePixelShader(std::uint32_t handle);
    // Constants c0 to c7 of every program, four floats each: count of them
    // from first. D3DERR_INVALIDCALL for null data or a range past c7.
    HRESULT setPixelShaderConstant(std::uint32_t first, const void* data, std::uint32_t count);

    // The stand-in's own: the number the next resource of that kind takes in
    // its log name (1, 2, ... per device). Any thread, as resource creation.
    std::uint32_t nextResourceNumber(const std::string& kind);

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

    // What backends read when they draw.
    const std::uint32_t* renderStates() const { return renderStates_; }
    std::uint32_t stageState(std::uint32_t stage, D3dTextureStageState state) const {
        return stageStates_[stage][state];
    }
    const D3dMatrix& transform(D3dTransformState state) const;
    // Raised by every change of the stored states (render and texture-stage
    // states, lights, material, transforms but the world matrix, viewport,
    // pixel shader and its constants), which is what picks a program and
    // fills all but its per-draw uniforms.
    std::uint64_t stateChanges() const { return stateChanges_; }
    const std::map<std::uint32_t, D3dLightSlot>& lights() const { return lights_; }
    // The program in use and its handle (null and 0: the texture stages).
    const D3dPixelShader* pixelShader() const;
    std::uint32_t pixelShaderHandle() const { return pixelShader_; }
    // c0 to c7, four floats each.
    const float* pixelConstants() const { return pixelConstants_; }
    const D3dMaterial8& material() const { return material_; }
    Direct3DBaseTexture8* texture(std::uint32_t stage) const { return textures_[stage]; }
    std::uint32_t vertexShader() const { return fvf_; }
    Direct3DVertexBuffer8* stream() const { return stream_; }
    std::uint32_t streamStride() const { return streamStride_; }
    Direct3DIndexBuffer8* indices() const { return indices_; }
    Direct3DSurface8* renderTarget() const { return renderTarget_; }
    Direct3DSurface8* depthSurface() const { return depthSurface_; }
    Direct3DSurface8* backBuffer() const { return backBuffer_; }
    Direct3DSurface8* autoDepth() const { return autoDepth_; }

    // Backend work, for arguments already checked. Rectangles are inside the
    // current render target, rows from the top.
    virtual HRESULT lostAnswer() = 0;
    virtual HRESULT clearRects(const std::vector<D3dRect>& rects, std::uint32_t flags,
                               std::uint32_t color, float z, std::uint32_t stencil) = 0;
    virtual HRESULT applyViewport(const D3dViewport8& viewport) = 0;
    virtual HRESULT showFrame() = 0;
    virtual HRESULT remake(const D3dPresentParameters& parameters) = 0;
    virtual HRESULT readPixels(D3dFrame* frame) = 0;
    virtual HRESULT drawAnswer(const D3dDraw& draw) = 0;
    // A resident surface's pixels into its bytes, and its bytes back (the
    // record backend keeps them in the bytes alone).
    virtual HRESULT fetchSurface(Direct3DSurface8* surface) = 0;
    virtual HRESULT storeSurface(Direct3DSurface8* surface) = 0;
    // The last presented frame over the window's client area into a surface
    // of the display's size (A8R8G8B8 bytes, cleared to opaque black).
    virtual HRESULT frontAnswer(Direct3DSurface8* target) = 0;
    // The answer of CreateTexture once its arguments passed.
    virtual HRESULT textureAnswer() { return D3D_OK; }
    // The answer of CopyRects once its arguments passed.
    virtual HRESULT copyAnswer() { return D3D_OK; }
    virtual void discardManaged() {}
    // Called when the render target or the depth surface changed.
    virtual void targetChanged() {}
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
    // Drops every binding (textures, stream, indices, targets).
    void unbindAll();
    // Makes target and depth the bound pair, holding them.
    void bindTarget(Direct3DSurface8* target, Direct3DSurface8* depth);
    // A format the backend offers for the usage and resource type.
    bool offered(std::uint32_t usage, D3dResourceType type, D3dFormat format);

    D3dViewport8 viewport_;
    Direct3DBaseTexture8* textures_[8] = {};
    std::mutex resourceLock_;
    std::map<std::string, std::uint32_t> resourceNumbers_;
    std::uint64_t stateChanges_ = 1;
    std::uint32_t renderStates_[D3D_RENDER_STATE_COUNT];
    std::uint32_t stageStates_[D3D_STAGE_COUNT][D3D_STAGE_STATE_COUNT];
    std::map<std::uint32_t, D3dMatrix> transforms_;
    std::map<std::uint32_t, D3dLightSlot> lights_;
    D3dMaterial8 material_ = {};
    std::uint32_t fvf_ = 0;
    Direct3DVertexBuffer8* stream_ = nullptr;
    std::uint32_t streamStride_ = 0;
    Direct3DIndexBuffer8* indices_ = nullptr;
    std::uint32_t baseVertexIndex_ = 0;
    Direct3DSurface8* backBuffer_ = nullptr;
    Direct3DSurface8* autoDepth_ = nullptr;
    Direct3DSurface8* renderTarget_ = nullptr;
    Direct3DSurface8* depthSurface_ = nullptr;
    // The vertices of DrawPrimitiveUP, made at its first use.
    Direct3DVertexBuffer8* userVertices_ = nullptr;
    std::map<std::uint32_t, D3dPixelShader> pixelShaders_;
    std::uint32_t nextPixelShader_ = 1;
    std::uint32_t pixelShader_ = 0;
    float pixelConstants_[8 * 4] = {};
};
