/*
 * Answers what a Direct3D 8 program asks about displays, modes and formats from SDL's view of the
 * machine, and makes the OpenGL device. Mode queries build the list anew from SDL each time and
 * keep nothing between calls. The format answers are fixed rules over a few format sets, some of
 * them also weighed against the desktop mode handed in. Creation runs in two steps, construction
 * and then start, and hands the device out only when start succeeds.
 */
#include "host/d3d8/GlDirect3D8.h"

#include "host/d3d8/GlDevice8.h"

#include <SDL.h>
#include <cstdio>

namespace {

// One set serves back buffers, render targets and the colour half of a depth match, so a format
// added here is offered in all three, and as a texture through texture_format.
bool render_target_format(D3dFormat format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return true;
    default:
        return false;
    }
}

bool texture_format(D3dFormat format) {
    return render_target_format(format) || format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4 ||
           format == D3DFMT_DXT1 || format == D3DFMT_DXT3;
}

bool depth_format(D3dFormat format) {
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D16;
}

HRESULT answer(bool offered) {
    return offered ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// The display modes of a display, each size and rate once, all as X8R8G8B8.
int collect_modes(std::uint32_t adapter, D3dDisplayMode* out, int capacity) {
    int sdlCount = SDL_GetNumDisplayModes(static_cast<int>(adapter));
    int count = 0;
    for (int i = 0; i < sdlCount; ++i) {
        SDL_DisplayMode sdlMode;
        // A mode SDL cannot describe is skipped and not counted, so indices into the result need
        // not equal SDL's.
        if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &sdlMode) != 0) {
            continue;
        }
        D3dDisplayMode mode = {static_cast<std::uint32_t>(sdlMode.w),
                               static_cast<std::uint32_t>(sdlMode.h),
                               static_cast<std::uint32_t>(sdlMode.refresh_rate), D3DFMT_X8R8G8B8};
        bool seen = false;
        // Only stored entries can be compared, hence the second bound: without it the scan would
        // read past out once count exceeds capacity.
        for (int j = 0; j < count && j < capacity; ++j) {
            seen = seen || (out[j].width == mode.width && out[j].height == mode.height &&
                            out[j].refreshRate == mode.refreshRate);
        }
        if (!seen) {
            if (count < capacity) {
                out[count] = mode;
            }
            // Counts even when nothing was stored, so the result may exceed capacity and callers
            // must clamp it before using it as a length.
            ++count;
        }
    }
    return count;
}

constexpr int modeCapacity = 512;

} // namespace

D3dFormat d3d_format_of_sdl(std::uint32_t sdlPixelFormat) {
    // SDL gives its 32-bit formats without alpha a depth of 24, so testing for 24 takes in both
    // padded and alpha formats.
    if (SDL_BITSPERPIXEL(sdlPixelFormat) >= 24 && !SDL_ISPIXELFORMAT_INDEXED(sdlPixelFormat)) {
        return D3DFMT_X8R8G8B8;
    }
    switch (sdlPixelFormat) {
    case SDL_PIXELFORMAT_RGB565:
    // Channel order is dropped: the BGR layouts report the same format as the RGB ones.
    case SDL_PIXELFORMAT_BGR565:
        return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
    case SDL_PIXELFORMAT_BGR555:
        return D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

std::uint32_t GlDirect3D8::adapterCount() {
    int count = SDL_GetNumVideoDisplays();
    // SDL reports failure as a negative count, which would turn into a huge number when cast, so
    // it becomes 0 adapters.
    return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

void GlDirect3D8::identify(std::uint32_t adapter, D3dAdapterIdentifier8* identifier) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* name = SDL_GetDisplayName(static_cast<int>(adapter));
    std::snprintf(identifier->driver, sizeof(identifier->driver), "SDL %s OpenGL",
                  driver != nullptr ? driver : "");
    std::snprintf(identifier->description, sizeof(identifier->description), "%s",
                  name != nullptr ? name : "");
}

std::uint32_t GlDirect3D8::modeCount(std::uint32_t adapter) {
    D3dDisplayMode modes[modeCapacity];
    int count = collect_modes(adapter, modes, modeCapacity);
    return static_cast<std::uint32_t>(count < modeCapacity ? count : modeCapacity);
}

D3dDisplayMode GlDirect3D8::mode(std::uint32_t adapter, std::uint32_t index) {
    D3dDisplayMode modes[modeCapacity];
    collect_modes(adapter, modes, modeCapacity);
    // The index must be below modeCount for the same adapter; entries past the collected ones are
    // uninitialised.
    return modes[index];
}

HRESULT GlDirect3D8::desktopMode(std::uint32_t adapter, D3dDisplayMode* out) {
    SDL_DisplayMode sdlMode;
    if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &sdlMode) != 0) {
        return D3DERR_NOTAVAILABLE;
    }
    D3dFormat format = d3d_format_of_sdl(sdlMode.format);
    // A desktop format without a counterpart, such as a paletted one, fails the query and leaves
    // out unwritten.
    if (format == D3DFMT_UNKNOWN) {
        return D3DERR_NOTAVAILABLE;
    }
    *out = {static_cast<std::uint32_t>(sdlMode.w), static_cast<std::uint32_t>(sdlMode.h),
            static_cast<std::uint32_t>(sdlMode.refresh_rate), format};
    return D3D_OK;
}

HRESULT GlDirect3D8::deviceTypeAnswer(D3dFormat displayFormat, D3dFormat backBufferFormat,
                                      bool windowed, const D3dDisplayMode& desktop) {
    // In a window the display format must be the desktop's, but the back buffer may differ from
    // it: on an R5G6B5 desktop, R5G6B5 with an X8R8G8B8 back buffer is offered.
    if (windowed) {
        return answer(displayFormat == desktop.format && render_target_format(backBufferFormat));
    }
    // Full screen keeps the desktop's depth or runs at 32 bits.
    bool display = displayFormat == D3DFMT_X8R8G8B8 || displayFormat == desktop.format;
    // Full screen allows no conversion except an added alpha channel: X8R8G8B8 takes an A8R8G8B8
    // back buffer, while R5G6B5 takes only R5G6B5.
    bool matches = backBufferFormat == displayFormat ||
                   (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
    return answer(display && matches);
}

HRESULT GlDirect3D8::formatAnswer(D3dFormat adapterFormat, std::uint32_t usage,
                                  D3dResourceType resourceType, D3dFormat checkFormat,
                                  const D3dDisplayMode& desktop) {
    if (adapterFormat != D3DFMT_X8R8G8B8 && adapterFormat != desktop.format) {
        return D3DERR_NOTAVAILABLE;
    }
    // Depth is tested first, so a usage with both bits set is judged as depth alone. Neither usage
    // is offered for cube textures.
    if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0) {
        return answer((resourceType == D3DRTYPE_SURFACE || resourceType == D3DRTYPE_TEXTURE) &&
                      depth_format(checkFormat));
    }
    if ((usage & D3DUSAGE_RENDERTARGET) != 0) {
        return answer((resourceType == D3DRTYPE_SURFACE || resourceType == D3DRTYPE_TEXTURE) &&
                      render_target_format(checkFormat));
    }
    switch (resourceType) {
    case D3DRTYPE_VERTEXBUFFER:
        return answer(checkFormat == D3DFMT_VERTEXDATA);
    case D3DRTYPE_INDEXBUFFER:
        return answer(checkFormat == D3DFMT_INDEX16 || checkFormat == D3DFMT_INDEX32);
    case D3DRTYPE_SURFACE:
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
        return answer(texture_format(checkFormat));
    default:
        return D3DERR_NOTAVAILABLE;
    }
}

HRESULT GlDirect3D8::depthMatchAnswer(D3dFormat renderTargetFormat, D3dFormat depthStencilFormat) {
    // Any listed colour format goes with any listed depth format; bit depths need not agree, so
    // R5G6B5 with D24S8 passes.
    return answer(render_target_format(renderTargetFormat) && depth_format(depthStencilFormat));
}

void GlDirect3D8::capsAnswer(std::uint32_t adapter, D3dCaps8* caps) {
    *caps = d3d_standard_caps(adapter);
}

HRESULT GlDirect3D8::makeDevice(std::uint32_t adapter, std::uint32_t behaviourFlags,
                                const D3dPresentParameters& parameters, Direct3DDevice8** device) {
    GlDevice8* made = new GlDevice8(this, adapter, behaviourFlags, parameters);
    if (made == nullptr) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // start can fail after construction; the half-made device is then deleted here and the
    // caller's pointer stays untouched.
    HRESULT result = made->start();
    if (d3d_failed(result)) {
        delete made;
        return result;
    }
    *device = made;
    return D3D_OK;
}
