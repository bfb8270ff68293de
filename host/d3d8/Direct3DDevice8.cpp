/*
 * Keeps the state the game sets on a device, checks the arguments of its calls and passes accepted
 * work to backend hooks such as showFrame, clearRects and applyViewport. The device holds
 * references to its factory, its surfaces and whatever is bound; the last release drops the
 * resources first, and the destructor then gives up the factory. A scene runs from beginScene to
 * endScene, and reset is refused inside one. Pending game-thread work is run when a scene opens,
 * after a frame is shown and during the last release.
 */
#include "host/d3d8/Direct3DDevice8.h"

#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_device_list.h"
#include "host/d3d8/d3d8_draw_names.h"
#include "host/d3d8/d3d8_names.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/d3d8/d3d8_work_queue.h"

#include <algorithm>

namespace {

// Bounds the index into textures_: stages 0 to 7 are valid, in line with the 8 stages
// d3d_standard_caps reports.
constexpr std::uint32_t stageCount = 8;

// The full back buffer with depth range 0 to 1, which is the viewport a device starts with and
// returns to on reset.
D3dViewport8 whole_target(const D3dPresentParameters& parameters) {
    return {0, 0, parameters.backBufferWidth, parameters.backBufferHeight, 0.0f, 1.0f};
}

} // namespace

Direct3DDevice8::Direct3DDevice8(Direct3D8* direct3d, std::uint32_t adapter,
                                 std::uint32_t behaviourFlags,
                                 const D3dPresentParameters& parameters, bool recording)
    : direct3d_(direct3d), adapter_(adapter), behaviourFlags_(behaviourFlags),
      parameters_(parameters), recording_(recording), viewport_(whole_target(parameters)) {
    // Counted directly, since addRef would add a line to the log. The destructor takes it back the
    // same way.
    direct3d_->references_ += 1;
    d3d_default_render_states(renderStates_, parameters.enableAutoDepthStencil != 0);
    d3d_default_stage_states(stageStates_);
    backBuffer_ =
        new Direct3DSurface8(this, Direct3DSurface8::BACK_BUFFER, parameters.backBufferWidth,
                             parameters.backBufferHeight, parameters.backBufferFormat,
                             D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    renderTarget_ = backBuffer_;
    // unbindAll drops renderTarget_ and backBuffer_ separately even when both name one surface, so
    // the binding needs a hold of its own. The depth surface below follows the same rule.
    renderTarget_->hold();
    if (parameters.enableAutoDepthStencil != 0) {
        autoDepth_ =
            new Direct3DSurface8(this, Direct3DSurface8::AUTO_DEPTH, parameters.backBufferWidth,
                                 parameters.backBufferHeight, parameters.autoDepthStencilFormat,
                                 D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
        depthSurface_ = autoDepth_;
        depthSurface_->hold();
    }
    d3d_device_list_add(this);
}

// May run twice: release calls it before deleting the device, and the destructor calls it again,
// finding null pointers and doing nothing.
void Direct3DDevice8::unbindAll() {
    for (Direct3DBaseTexture8*& texture : textures_) {
        if (texture != nullptr) {
            texture->drop();
            texture = nullptr;
        }
    }
    // The pointers are copied and the members cleared before the first drop, so code that runs
    // during a drop cannot reach a freed resource through the device.
    Direct3DResource8* bound[] = {stream_,     indices_,   renderTarget_, depthSurface_,
                                  backBuffer_, autoDepth_, userVertices_};
    stream_ = nullptr;
    indices_ = nullptr;
    renderTarget_ = depthSurface_ = backBuffer_ = autoDepth_ = nullptr;
    userVertices_ = nullptr;
    for (Direct3DResource8* resource : bound) {
        if (resource != nullptr) {
            resource->drop();
        }
    }
}

Direct3DDevice8::~Direct3DDevice8() {
    d3d_device_list_remove(this);
    unbindAll();
    // The factory's reference is dropped without a log line: the device's end
    // is logged as its own Release.
    if (--direct3d_->references_ == 0) {
        delete direct3d_;
    }
}

std::uint32_t Direct3DDevice8::addRef() {
    if (recording()) {
        log("AddRef()");
    }
    return ++references_;
}

std::uint32_t Direct3DDevice8::release() {
    if (recording()) {
        log("Release()");
    }
    std::uint32_t left = --references_;
    if (left == 0) {
        // What the device holds goes first, so that the backend objects it
        // frees are deleted while the backend still runs.
        unbindAll();
        // Must happen before the delete: a base class destructor runs after the derived part is
        // already destroyed, which would be too late for work that needs the backend.
        d3d_run_game_thread_work();
        delete this;
    }
    return left;
}

HRESULT Direct3DDevice8::testCooperativeLevel() {
    if (recording()) {
        log("TestCooperativeLevel()");
    }
    return lostAnswer();
}

HRESULT Direct3DDevice8::getDeviceCaps(D3dCaps8* caps) {
    if (recording()) {
        log("GetDeviceCaps()");
    }
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Asks the factory's hook directly, so the log shows the device's call alone and the answer
    // matches Direct3D8::getDeviceCaps.
    direct3d_->capsAnswer(adapter_, caps);
    return D3D_OK;
}

HRESULT Direct3DDevice8::getDisplayMode(D3dDisplayMode* mode) {
    if (recording()) {
        log("GetDisplayMode()");
    }
    if (mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // A windowed device shares the desktop, so the desktop's current mode is read. A full-screen
    // one reports its own size and rate, with A8R8G8B8 given as X8R8G8B8 because a display has no
    // alpha.
    if (parameters_.windowed != 0) {
        return direct3d_->desktopMode(adapter_, mode);
    }
    D3dFormat format = parameters_.backBufferFormat;
    *mode = {parameters_.backBufferWidth, parameters_.backBufferHeight,
             parameters_.fullScreenRefreshRate,
             format == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : format};
    return D3D_OK;
}

HRESULT Direct3DDevice8::reset(D3dPresentParameters* parameters) {
    if (recording()) {
        log("Reset(" + d3d_present_parameters_text(parameters) + ")");
    }
    if (parameters == nullptr || inScene_) {
        return D3DERR_INVALIDCALL;
    }
    // A copy is completed, so a refused reset leaves both the caller's record and parameters_ as
    // they were.
    D3dPresentParameters complete = *parameters;
    HRESULT result = direct3d_->completeParameters(adapter_, parameters_.deviceWindow, &complete);
    // Folds every refusal into one code: multisampling gives D3DERR_NOTAVAILABLE from createDevice
    // but D3DERR_INVALIDCALL here.
    if (d3d_failed(result)) {
        return D3DERR_INVALIDCALL;
    }
    // Runs before the members below change, so a failure here leaves the old parameters, surfaces
    // and viewport on record.
    result = remake(complete);
    if (d3d_failed(result)) {
        return result;
    }
    *parameters = complete;
    parameters_ = complete;
    // Surfaces are resized in place and not replaced, so pointers to them stay valid across a
    // reset.
    if (backBuffer_ != nullptr) {
        backBuffer_->resize(complete.backBufferWidth, complete.backBufferHeight,
                            complete.backBufferFormat);
    }
    if (autoDepth_ != nullptr && complete.enableAutoDepthStencil != 0) {
        autoDepth_->resize(complete.backBufferWidth, complete.backBufferHeight,
                           complete.autoDepthStencilFormat);
    }
    // The reset device draws into its back buffer with its automatic depth
    // buffer, if it has one now.
    Direct3DSurface8* depth = complete.enableAutoDepthStencil != 0 ? autoDepth_ : nullptr;
    // Covers a device that had no automatic depth buffer until now. When a reset turns automatic
    // depth off, autoDepth_ is kept but not bound, and a later reset can resize it and bind it
    // again.
    if (depth == nullptr && complete.enableAutoDepthStencil != 0) {
        autoDepth_ = new Direct3DSurface8(
            this, Direct3DSurface8::AUTO_DEPTH, complete.backBufferWidth, complete.backBufferHeight,
            complete.autoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
        depth = autoDepth_;
    }
    bindTarget(backBuffer_, depth);
    // Set after the new target is bound, because the old viewport may not fit the new size.
    viewport_ = whole_target(complete);
    ++stateChanges_;
    targetChanged();
    return applyViewport(viewport_);
}

HRESULT Direct3DDevice8::present(const D3dRect* sourceRect, const D3dRect* destRect,
                                 D3dWindow overrideWindow, const void* dirtyRegion) {
    if (sourceRect == nullptr && destRect == nullptr && overrideWindow == 0 &&
        dirtyRegion == nullptr) {
        if (recording()) {
            log("Present()");
        }
    } else {
        if (recording()) {
            log("Present(" + d3d_rect_text(sourceRect) + ", " + d3d_rect_text(destRect) + ", " +
                std::to_string(overrideWindow) + ", " +
                (dirtyRegion != nullptr ? "region" : "null") + ")");
        }
    }
    // Only whole-frame presents are supported. An override window is accepted when it names the
    // device's own window, as that changes nothing.
    if (sourceRect != nullptr || destRect != nullptr || dirtyRegion != nullptr ||
        (overrideWindow != 0 && overrideWindow != parameters_.deviceWindow)) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = showFrame();
    // Runs whether or not the frame was shown; the result is kept aside and returned afterwards.
    d3d_run_game_thread_work();
    return result;
}

HRESULT Direct3DDevice8::beginScene() {
    if (recording()) {
        log("BeginScene()");
    }
    if (inScene_) {
        return D3DERR_INVALIDCALL;
    }
    // Reached only when a scene really opens, so a refused nested call runs no pending work.
    d3d_run_game_thread_work();
    inScene_ = true;
    return D3D_OK;
}

HRESULT Direct3DDevice8::endScene() {
    if (recording()) {
        log("EndScene()");
    }
    if (!inScene_) {
        return D3DERR_INVALIDCALL;
    }
    inScene_ = false;
    return D3D_OK;
}

HRESULT Direct3DDevice8::clear(std::uint32_t count, const D3dRect* rects, std::uint32_t flags,
                               std::uint32_t color, float z, std::uint32_t stencil) {
    std::string arguments = d3d_clear_flags_text(flags) + ", " + d3d_hex_text(color) + ", " +
                            d3d_float_text(z) + ", " + std::to_string(stencil) + ")";
    // A count of 0 means the whole viewport, even if a list is given. A count without a list is
    // logged in the same form but refused below.
    if (count == 0 || rects == nullptr) {
        if (recording()) {
            log("Clear(" + arguments);
        }
    } else {
        std::string list;
        // Caps the log line at 64 rectangles; the clear itself goes through the full list.
        for (std::uint32_t i = 0; i < count && i < 64; ++i) {
            list += d3d_rect_text(&rects[i]);
        }
        if (recording()) {
            log("Clear(" + std::to_string(count) + " " + list + ", " + arguments);
        }
    }
    const std::uint32_t known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    bool hasDepth = depthSurface_ != nullptr;
    // Depth and stencil clears need a bound depth surface, and stencil also needs a format with
    // stencil bits. The z test is written as a negated range so that NaN, which fails both
    // comparisons, is refused too; z is ignored when depth is not being cleared.
    if (flags == 0 || (flags & ~known) != 0 || (count != 0 && rects == nullptr) ||
        ((flags & D3DCLEAR_ZBUFFER) != 0 && !hasDepth) ||
        ((flags & D3DCLEAR_STENCIL) != 0 &&
         (!hasDepth || !d3d_depth_has_stencil(depthSurface_->format()))) ||
        ((flags & D3DCLEAR_ZBUFFER) != 0 && !(z >= 0.0f && z <= 1.0f))) {
        return D3DERR_INVALIDCALL;
    }
    // The edges are made signed to compare with rectangle coordinates, which may be negative.
    const std::int32_t left = static_cast<std::int32_t>(viewport_.x);
    const std::int32_t top = static_cast<std::int32_t>(viewport_.y);
    const std::int32_t right = left + static_cast<std::int32_t>(viewport_.width);
    const std::int32_t bottom = top + static_cast<std::int32_t>(viewport_.height);
    std::vector<D3dRect> cut;
    const D3dRect whole = {left, top, right, bottom};
    const std::uint32_t listed = count == 0 || rects == nullptr ? 1 : count;
    for (std::uint32_t i = 0; i < listed; ++i) {
        const D3dRect& asked = count == 0 || rects == nullptr ? whole : rects[i];
        // Cuts each rectangle to the viewport. With a viewport from 100 to 500 across, 50 to 200
        // becomes 100 to 200, while 500 to 600 becomes 500 to 500, which is empty and left out.
        D3dRect r = {std::max(asked.x1, left), std::max(asked.y1, top), std::min(asked.x2, right),
                     std::min(asked.y2, bottom)};
        if (r.x1 < r.x2 && r.y1 < r.y2) {
            cut.push_back(r);
        }
    }
    // Rectangles that all miss the viewport are a success with nothing to do, so the backend is
    // not called with an empty list.
    if (cut.empty()) {
        return D3D_OK;
    }
    return clearRects(cut, flags, color, z, stencil);
}

HRESULT Direct3DDevice8::setViewport(const D3dViewport8* viewport) {
    if (viewport == nullptr) {
        if (recording()) {
            log("SetViewport(null)");
        }
        return D3DERR_INVALIDCALL;
    }
    if (recording()) {
        log("SetViewport(" + std::to_string(viewport->x) + ", " + std::to_string(viewport->y) +
            ", " + std::to_string(viewport->width) + ", " + std::to_string(viewport->height) +
            ", " + d3d_float_text(viewport->minZ) + ", " + d3d_float_text(viewport->maxZ) + ")");
    }
    // Compared in 64 bits so that a huge origin cannot wrap around into the target.
    std::uint64_t right = std::uint64_t{viewport->x} + viewport->width;
    std::uint64_t bottom = std::uint64_t{viewport->y} + viewport->height;
    // The far edge may touch the target's edge: on a target 640 wide, x 600 with width 40 passes
    // and width 41 is refused. The negated depth test also turns NaN away.
    if (right > renderTarget_->width() || bottom > renderTarget_->height() ||
        !(viewport->minZ >= 0.0f && viewport->minZ <= viewport->maxZ && viewport->maxZ <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    // The viewport is stored only once the backend accepts it, so after a refusal getViewport
    // still returns the previous one.
    HRESULT result = applyViewport(*viewport);
    if (!d3d_failed(result)) {
        viewport_ = *viewport;
        ++stateChanges_;
    }
    return result;
}

HRESULT Direct3DDevice8::getViewport(D3dViewport8* viewport) {
    if (recording()) {
        log("GetViewport()");
    }
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = viewport_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::setTexture(std::uint32_t stage, Direct3DBaseTexture8* texture) {
    if (recording()) {
        log("SetTexture(" + std::to_string(stage) + ", " +
            (texture != nullptr ? texture->name() : std::string("null")) + ")");
    }
    if (stage >= stageCount) {
        return D3DERR_INVALIDCALL;
    }
    // The new texture is held before the old one is dropped. When the same texture is set again,
    // the other order could free it while it is still wanted.
    if (texture != nullptr) {
        texture->hold();
    }
    if (textures_[stage] != nullptr) {
        textures_[stage]->drop();
    }
    textures_[stage] = texture;
    return D3D_OK;
}

HRESULT Direct3DDevice8::getTexture(std::uint32_t stage, Direct3DBaseTexture8** texture) {
    if (recording()) {
        log("GetTexture(" + std::to_string(stage) + ")");
    }
    if (texture == nullptr || stage >= stageCount) {
        return D3DERR_INVALIDCALL;
    }
    *texture = textures_[stage];
    // The caller receives a reference of its own and must release it; an empty stage gives null
    // with D3D_OK.
    if (*texture != nullptr) {
        (*texture)->addRef();
    }
    return D3D_OK;
}

// Adds no log line of its own, unlike the calls above.
HRESULT Direct3DDevice8::readBackBuffer(D3dFrame* frame) {
    if (frame == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return readPixels(frame);
}

// Callers here test recording() first to avoid building text that would be thrown away; this test
// covers any that do not.
void Direct3DDevice8::log(const std::string& line) const {
    if (recording_) {
        d3d_record_log_note(line.c_str());
    }
}
