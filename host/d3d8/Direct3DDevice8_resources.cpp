// The device's resources: creation, copies between surfaces, the front
// buffer and the render target.
#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_draw_names.h"
#include "host/d3d8/d3d8_fvf.h"
#include "host/d3d8/d3d8_names.h"
#include "host/d3d8/d3d8_pixels.h"

#include <algorithm>
#include <cstring>

namespace {

// Buffers past this many bytes are refused before any memory is taken.
constexpr std::uint32_t maxBufferBytes = 1u << 28;
// Image surfaces past this edge are refused.
constexpr std::uint32_t maxSurfaceEdge = 8192;

// Lets the log lines be built before the arguments are checked, when a surface may still be null.
std::string name_of(const Direct3DResource8* resource) {
    return resource != nullptr ? resource->name() : std::string("null");
}

// The usage test catches surfaces that are neither of the two depth kinds but carry depth usage,
// such as a level of a depth-stencil texture.
bool depth_surface(const Direct3DSurface8* surface) {
    return surface->kind() == Direct3DSurface8::DEPTH ||
           surface->kind() == Direct3DSurface8::AUTO_DEPTH ||
           (surface->usage() & D3DUSAGE_DEPTHSTENCIL) != 0;
}

// A texture level counts only with render-target usage; image surfaces and depth surfaces are
// refused as colour targets.
bool target_surface(const Direct3DSurface8* surface) {
    return surface->kind() == Direct3DSurface8::BACK_BUFFER ||
           (surface->kind() == Direct3DSurface8::LEVEL &&
            (surface->usage() & D3DUSAGE_RENDERTARGET) != 0);
}

// Whether the rectangle of a DXT surface lies on its block grid (an edge that
// is the surface's own edge counts).
bool on_blocks(const Direct3DSurface8* surface, const D3dRect& r) {
    // Only right and bottom edges get the exception: on a surface 6 wide, x2 = 6 passes because
    // the last block is cut short there, while x2 = 5 does not. Left and top edges must be
    // multiples of 4, since a copy starts at a whole block.
    auto edge = [](std::int32_t value, std::uint32_t limit) {
        return value % 4 == 0 || static_cast<std::uint32_t>(value) == limit;
    };
    return r.x1 % 4 == 0 && r.y1 % 4 == 0 && edge(r.x2, surface->width()) &&
           edge(r.y2, surface->height());
}

// Right and bottom are exclusive, so x2 may equal the width, and an empty or reversed rectangle
// fails. The 64-bit parameters let a caller add a size to a point near the 32-bit limit without
// wrapping into range.
bool inside(const Direct3DSurface8* surface, std::int64_t x1, std::int64_t y1, std::int64_t x2,
            std::int64_t y2) {
    return x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2 && x2 <= surface->width() &&
           y2 <= surface->height();
}

} // namespace

// A kind not seen before starts at 0 in the map, so the increment before the return makes its
// first number 1. The lock covers both lookup and increment, so two threads creating the same kind
// get different numbers.
std::uint32_t Direct3DDevice8::nextResourceNumber(const std::string& kind) {
    std::lock_guard<std::mutex> hold(resourceLock_);
    return ++resourceNumbers_[kind];
}

// Asks the Direct3D object whether the format works beside the display format, which depends on
// the mode the device runs in. If the desktop mode can't be read, the format counts as not
// offered.
bool Direct3DDevice8::offered(std::uint32_t usage, D3dResourceType type, D3dFormat format) {
    D3dDisplayMode desktop{};
    if (d3d_failed(direct3d_->desktopMode(adapter_, &desktop))) {
        return false;
    }
    // A window shares the desktop's format; a full-screen device brings its own, that of its back
    // buffer.
    D3dFormat display = parameters_.windowed != 0 ? desktop.format : parameters_.backBufferFormat;
    // A display mode has no alpha, so an A8R8G8B8 back buffer is looked up as X8R8G8B8.
    if (display == D3DFMT_A8R8G8B8) {
        display = D3DFMT_X8R8G8B8;
    }
    return !d3d_failed(direct3d_->formatAnswer(display, usage, type, format, desktop));
}

HRESULT Direct3DDevice8::createVertexBuffer(std::uint32_t length, std::uint32_t usage,
                                            std::uint32_t fvf, D3dPool pool,
                                            Direct3DVertexBuffer8** out) {
    // The line is logged before the checks, so refused calls appear in the record too; the other
    // calls here keep the same order.
    if (recording()) {
        log("CreateVertexBuffer(" + std::to_string(length) + ", " + d3d_usage_text(usage) + ", " +
            d3d_fvf_text(fvf) + ", " + d3d_pool_text(pool) + ")");
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = nullptr;
    // The stride matters only for a nonzero format: with 24-byte vertices a length of 20 is
    // refused, while with fvf 0 a length of 1 passes.
    std::uint32_t vertex = d3d_fvf_stride(fvf);
    // D3DPOOL_SYSTEMMEM is the highest pool accepted, so the single comparison also refuses
    // unknown larger values. Render-target and depth-stencil usage belong to surfaces and
    // textures, not buffers.
    if (length == 0 || length > maxBufferBytes || pool > D3DPOOL_SYSTEMMEM ||
        (fvf != 0 && length < vertex) ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0) {
        return D3DERR_INVALIDCALL;
    }
    *out = new Direct3DVertexBuffer8(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Direct3DDevice8::createIndexBuffer(std::uint32_t length, std::uint32_t usage,
                                           D3dFormat format, D3dPool pool,
                                           Direct3DIndexBuffer8** out) {
    if (recording()) {
        log("CreateIndexBuffer(" + std::to_string(length) + ", " + d3d_usage_text(usage) + ", " +
            d3d_format_text(format) + ", " + d3d_pool_text(pool) + ")");
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = nullptr;
    // The length is not checked against the index size, only against 0 and the upper limit; the
    // format must be one of the two index formats.
    if (length == 0 || length > maxBufferBytes || pool > D3DPOOL_SYSTEMMEM ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0) {
        return D3DERR_INVALIDCALL;
    }
    *out = new Direct3DIndexBuffer8(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT Direct3DDevice8::createTexture(std::uint32_t width, std::uint32_t height,
                                       std::uint32_t levels, std::uint32_t usage, D3dFormat format,
                                       D3dPool pool, Direct3DTexture8** out) {
    if (recording()) {
        log("CreateTexture(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
            std::to_string(levels) + ", " + d3d_usage_text(usage) + ", " + d3d_format_text(format) +
            ", " + d3d_pool_text(pool) + ")");
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = nullptr;
    D3dCaps8 caps{};
    direct3d_->capsAnswer(adapter_, &caps);
    const std::uint32_t targetUsage = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL;
    // Either target usage makes the texture resident, meaning its pixels live in the backend; that
    // decides the pool it needs and whether its format must be readable here.
    bool resident = (usage & targetUsage) != 0;
    // A level count of 0 passes, as it asks for the whole chain; a count above the full chain for
    // this size does not. A texture can't be render target and depth-stencil at once. Only the two
    // target bits go to offered, so other usage flags don't influence the format answer.
    if (width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || levels > Direct3DTexture8::fullChain(width, height) ||
        pool > D3DPOOL_SYSTEMMEM || (resident && pool != D3DPOOL_DEFAULT) ||
        (usage & targetUsage) == targetUsage ||
        !offered(usage & targetUsage, D3DRTYPE_TEXTURE, format)) {
        return D3DERR_INVALIDCALL;
    }
    // A texture that is not resident keeps its pixels in its own bytes, so its format needs a
    // known pixel layout. Resident ones are exempt here, and copyRects makes the same test itself
    // before it touches their bytes.
    if (!resident && !d3d_pixel_format_known(format)) {
        return D3DERR_INVALIDCALL;
    }
    // Asked last, so the backend's answer is used only for a call that passed the checks; a
    // failure leaves *out null.
    HRESULT answer = textureAnswer();
    if (d3d_failed(answer)) {
        return answer;
    }
    *out = new Direct3DTexture8(this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT Direct3DDevice8::createImageSurface(std::uint32_t width, std::uint32_t height,
                                            D3dFormat format, Direct3DSurface8** out) {
    if (recording()) {
        log("CreateImageSurface(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
            d3d_format_text(format) + ")");
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = nullptr;
    // No question goes to offered: the surface lives in system memory, so it is enough that the
    // pixel layout is known.
    if (width == 0 || height == 0 || width > maxSurfaceEdge || height > maxSurfaceEdge ||
        !d3d_pixel_format_known(format)) {
        return D3DERR_INVALIDCALL;
    }
    *out = new Direct3DSurface8(this, Direct3DSurface8::IMAGE, width, height, format, 0,
                                D3DPOOL_SYSTEMMEM);
    return D3D_OK;
}

HRESULT Direct3DDevice8::createDepthStencilSurface(std::uint32_t width, std::uint32_t height,
                                                   D3dFormat format, std::uint32_t multiSample,
                                                   Direct3DSurface8** out) {
    if (recording()) {
        log("CreateDepthStencilSurface(" + std::to_string(width) + ", " + std::to_string(height) +
            ", " + d3d_format_text(format) + ", " +
            (multiSample == D3DMULTISAMPLE_NONE ? std::string("NONE")
                                                : std::to_string(multiSample)) +
            ")");
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = nullptr;
    // Multisampling is refused outright, and the format must be offered as a depth-stencil surface
    // rather than as a texture.
    if (width == 0 || height == 0 || width > maxSurfaceEdge || height > maxSurfaceEdge ||
        multiSample != D3DMULTISAMPLE_NONE ||
        !offered(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) {
        return D3DERR_INVALIDCALL;
    }
    *out = new Direct3DSurface8(this, Direct3DSurface8::DEPTH, width, height, format,
                                D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    return D3D_OK;
}

// Works in two passes: the first checks the whole list, the second copies. A bad third rectangle
// therefore fails the call before the first two have changed the target. Pixels move through the
// surfaces' bytes, with resident surfaces fetched beforehand and a resident target stored
// afterwards.
HRESULT Direct3DDevice8::copyRects(Direct3DSurface8* source, const D3dRect* rects,
                                   std::uint32_t count, Direct3DSurface8* target,
                                   const D3dPoint* points) {
    if (recording()) {
        log("CopyRects(" + name_of(source) + ", " + (rects != nullptr ? "rects" : "null") + ", " +
            std::to_string(count) + ", " + name_of(target) + ", " +
            (points != nullptr ? "points" : "null") + ")");
    }
    // Equal formats let the copy move raw bytes without conversion. A null list is accepted only
    // with a count of 0, which then means the whole source.
    if (source == nullptr || target == nullptr || source == target ||
        source->format() != target->format() || depth_surface(source) || depth_surface(target) ||
        !d3d_pixel_format_known(source->format()) || (count != 0 && rects == nullptr)) {
        return D3DERR_INVALIDCALL;
    }
    D3dFormat format = source->format();
    const D3dRect whole = {0, 0, static_cast<std::int32_t>(source->width()),
                           static_cast<std::int32_t>(source->height())};
    // A null list becomes one rectangle, the whole source; a list that is given with count 0
    // copies nothing.
    std::uint32_t listed = rects == nullptr ? 1 : count;
    for (std::uint32_t i = 0; i < listed; ++i) {
        const D3dRect& r = rects == nullptr ? whole : rects[i];
        // The point gives only the top left corner; the size comes from the rectangle. Rectangle
        // (10, 10)-(30, 20) with point (5, 0) lands on (5, 0)-(25, 10). With a null list, only
        // points[0] is read.
        std::int64_t dx = points != nullptr ? points[i].x : r.x1;
        std::int64_t dy = points != nullptr ? points[i].y : r.y1;
        D3dRect placed = {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy),
                          static_cast<std::int32_t>(dx + (r.x2 - r.x1)),
                          static_cast<std::int32_t>(dy + (r.y2 - r.y1))};
        if (!inside(source, r.x1, r.y1, r.x2, r.y2) ||
            !inside(target, dx, dy, dx + (std::int64_t{r.x2} - r.x1),
                    dy + (std::int64_t{r.y2} - r.y1)) ||
            (d3d_is_dxt(format) && (!on_blocks(source, r) || !on_blocks(target, placed)))) {
            return D3DERR_INVALIDCALL;
        }
    }
    // The backend's answer comes before any fetch or write, so a failure here leaves the target as
    // it was.
    HRESULT answer = copyAnswer();
    if (d3d_failed(answer)) {
        return answer;
    }
    // A resident surface's current pixels are in the backend, so its bytes must be refreshed
    // before they are read.
    if (source->resident()) {
        HRESULT fetched = fetchSurface(source);
        if (d3d_failed(fetched)) {
            return fetched;
        }
    }
    if (target->resident()) {
        // Pixels outside the rectangles keep what the backend holds.
        HRESULT fetched = fetchSurface(target);
        if (d3d_failed(fetched)) {
            return fetched;
        }
    }
    const std::uint8_t* from = source->bytes();
    std::uint8_t* to = target->bytes();
    bool dxt = d3d_is_dxt(format);
    // The unit is what one copy step moves: a 4 x 4 block for DXT, 8 bytes in DXT1 and 16 in the
    // other DXT formats, or else one pixel. The pitch is accordingly stepped once per block row
    // for DXT.
    std::uint32_t unit = dxt ? (format == D3DFMT_DXT1 ? 8 : 16) : d3d_bytes_per_pixel(format);
    std::uint32_t step = dxt ? 4 : 1;
    for (std::uint32_t i = 0; i < listed; ++i) {
        const D3dRect& r = rects == nullptr ? whole : rects[i];
        std::uint32_t dx = points != nullptr ? static_cast<std::uint32_t>(points[i].x)
                                             : static_cast<std::uint32_t>(r.x1);
        std::uint32_t dy = points != nullptr ? static_cast<std::uint32_t>(points[i].y)
                                             : static_cast<std::uint32_t>(r.y1);
        // Rounding up keeps a partial block at the surface's edge: a width of 2 gives (2 + 3) / 4
        // = 1 block. With step 1 the count is just the width in pixels.
        std::uint32_t columns = (static_cast<std::uint32_t>(r.x2 - r.x1) + step - 1) / step;
        std::uint32_t rows = (static_cast<std::uint32_t>(r.y2 - r.y1) + step - 1) / step;
        for (std::uint32_t row = 0; row < rows; ++row) {
            // For DXT1 and the rectangle (4, 8)-(12, 16), copying starts 8 / 4 = 2 pitches down
            // and 4 / 4 * 8 = 8 bytes in, then moves 2 rows of 2 * 8 = 16 bytes.
            const std::uint8_t* s =
                from +
                std::size_t{static_cast<std::uint32_t>(r.y1) / step + row} * source->pitch() +
                std::size_t{static_cast<std::uint32_t>(r.x1) / step} * unit;
            std::uint8_t* t =
                to + std::size_t{dy / step + row} * target->pitch() + std::size_t{dx / step} * unit;
            std::memmove(t, s, std::size_t{columns} * unit);
        }
    }
    target->touch();
    // A texture level has a container that must hear of the change as well; a surface of its own
    // has none.
    if (target->container() != nullptr) {
        target->container()->touch();
    }
    // So far only the bytes have changed; a resident target needs them written back to the
    // backend, and a failure there becomes the result of the call.
    return target->resident() ? storeSurface(target) : D3D_OK;
}

HRESULT Direct3DDevice8::getFrontBuffer(Direct3DSurface8* target) {
    if (recording()) {
        log("GetFrontBuffer(" + name_of(target) + ")");
    }
    D3dDisplayMode mode{};
    // The null test must stay first, as the later conditions read the target. A resident surface
    // is refused because the result is written straight into the bytes and not stored back.
    if (target == nullptr || d3d_failed(getDisplayMode(&mode)) ||
        target->format() != D3DFMT_A8R8G8B8 || target->resident() ||
        target->width() != mode.width || target->height() != mode.height) {
        return D3DERR_INVALIDCALL;
    }
    std::uint8_t* bytes = target->bytes();
    // Opaque black goes in first because frontAnswer covers only the window's client area. Bytes
    // run blue, green, red, alpha, so the fourth takes 0xFF.
    for (std::size_t n = 0; n < std::size_t{mode.width} * mode.height; ++n) {
        bytes[4 * n] = 0;
        bytes[4 * n + 1] = 0;
        bytes[4 * n + 2] = 0;
        bytes[4 * n + 3] = 0xFF;
    }
    HRESULT result = frontAnswer(target);
    // Touched even when frontAnswer fails, since the fill has already replaced the old pixels.
    target->touch();
    return result;
}

HRESULT Direct3DDevice8::getBackBuffer(std::uint32_t index, std::uint32_t type,
                                       Direct3DSurface8** out) {
    if (recording()) {
        log("GetBackBuffer(" + std::to_string(index) + ", " + std::to_string(type) + ")");
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = index == 0 ? backBuffer_ : nullptr;
    if (*out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // This reference belongs to the caller, who must release it; the device keeps its own.
    backBuffer_->hold();
    return D3D_OK;
}

void Direct3DDevice8::bindTarget(Direct3DSurface8* target, Direct3DSurface8* depth) {
    // The new pair is held before the old one is dropped. When the same surface is bound again, as
    // setRenderTarget does for a null target, dropping first could give up its last reference.
    if (target != nullptr) {
        target->hold();
    }
    if (depth != nullptr) {
        depth->hold();
    }
    if (renderTarget_ != nullptr) {
        renderTarget_->drop();
    }
    if (depthSurface_ != nullptr) {
        depthSurface_->drop();
    }
    renderTarget_ = target;
    depthSurface_ = depth;
}

HRESULT Direct3DDevice8::setRenderTarget(Direct3DSurface8* target, Direct3DSurface8* depth) {
    if (recording()) {
        log("SetRenderTarget(" + name_of(target) + ", " + name_of(depth) + ")");
    }
    // A null target keeps the current colour surface, but a null depth is no such shortcut: it
    // unbinds the depth surface. The checks run before anything is bound, so a refused call leaves
    // the old pair and viewport in place.
    Direct3DSurface8* colour = target != nullptr ? target : renderTarget_;
    if (!target_surface(colour) || (depth != nullptr && !depth_surface(depth)) ||
        (depth != nullptr &&
         (depth->width() < colour->width() || depth->height() < colour->height()))) {
        return D3DERR_INVALIDCALL;
    }
    bindTarget(colour, depth);
    viewport_ = {0, 0, colour->width(), colour->height(), 0.0f, 1.0f};
    // The viewport is part of the state the backends watch through this counter, so replacing it
    // has to raise the count.
    ++stateChanges_;
    // The backend hears of the new target before the viewport is applied, because that viewport is
    // measured against the new target's size.
    targetChanged();
    return applyViewport(viewport_);
}

HRESULT Direct3DDevice8::getRenderTarget(Direct3DSurface8** out) {
    if (recording()) {
        log("GetRenderTarget()");
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = renderTarget_;
    renderTarget_->hold();
    return D3D_OK;
}

HRESULT Direct3DDevice8::getDepthStencilSurface(Direct3DSurface8** out) {
    if (recording()) {
        log("GetDepthStencilSurface()");
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = depthSurface_;
    // With no depth surface bound, *out has already been set to null and the call answers
    // D3DERR_NOTFOUND, without taking a reference.
    if (depthSurface_ == nullptr) {
        return D3DERR_NOTFOUND;
    }
    depthSurface_->hold();
    return D3D_OK;
}

HRESULT Direct3DDevice8::resourceManagerDiscardBytes(std::uint32_t bytes) {
    if (recording()) {
        log("ResourceManagerDiscardBytes(" + std::to_string(bytes) + ")");
    }
    // The byte count is only logged: discardManaged takes no amount, and its default does nothing,
    // so the call succeeds either way.
    discardManaged();
    return D3D_OK;
}
