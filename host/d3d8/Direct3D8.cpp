/*
 * Answers the game's questions about adapters, formats and capabilities and creates devices,
 * leaving backend facts to virtual hooks that a subclass supplies. The query and create calls log
 * their arguments, refuse bad pointers and adapter numbers, and only then ask the backend about an
 * adapter, so the hooks can take their arguments as checked. createDevice sends the caller's
 * parameters through completeParameters, which fills gaps and applies the same format and depth
 * answers as the check calls, before makeDevice runs. Device reset goes through completeParameters
 * too, so both paths apply the same rules.
 */
#include "host/d3d8/Direct3D8.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_names.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/win32/win32_window.h"

namespace {

// Leaves the parenthesis open so that the caller can append further arguments and close it;
// getDeviceCaps adds just the closing one.
std::string adapter_call(const char* name, std::uint32_t adapter, D3dDeviceType type) {
    return std::string(name) + "(" + std::to_string(adapter) + ", " + d3d_device_type_text(type);
}

bool one_vertex_processing_flag(std::uint32_t flags) {
    std::uint32_t processing =
        flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                 D3DCREATE_MIXED_VERTEXPROCESSING);
    // The AND clears the lowest set bit, so a single flag leaves zero: 0x40 & 0x3F is 0, while two
    // flags give 0x60 & 0x5F = 0x40 and are refused. No flag at all would also leave zero, hence
    // the separate test.
    return processing != 0 && (processing & (processing - 1)) == 0;
}

} // namespace

std::uint32_t Direct3D8::addRef() {
    log("Direct3D8.AddRef()");
    return ++references_;
}

std::uint32_t Direct3D8::release() {
    log("Direct3D8.Release()");
    // Kept in a local because the object may be gone by the return. Devices count their references
    // on references_ directly, so the last device's destructor can also be what deletes this
    // object.
    std::uint32_t left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

std::uint32_t Direct3D8::getAdapterCount() {
    log("GetAdapterCount()");
    return adapterCount();
}

HRESULT Direct3D8::getAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags,
                                        D3dAdapterIdentifier8* identifier) {
    log("GetAdapterIdentifier(" + std::to_string(adapter) + ", " +
        (flags == D3DENUM_NO_WHQL_LEVEL ? std::string("NO_WHQL_LEVEL") : d3d_hex_text(flags)) +
        ")");
    if (identifier == nullptr || adapter >= adapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    *identifier = D3dAdapterIdentifier8{};
    identify(adapter, identifier);
    // Ends both strings even when the backend filled the whole array.
    identifier->driver[sizeof(identifier->driver) - 1] = 0;
    identifier->description[sizeof(identifier->description) - 1] = 0;
    return D3D_OK;
}

std::uint32_t Direct3D8::getAdapterModeCount(std::uint32_t adapter) {
    log("GetAdapterModeCount(" + std::to_string(adapter) + ")");
    return adapter < adapterCount() ? modeCount(adapter) : 0;
}

HRESULT Direct3D8::enumAdapterModes(std::uint32_t adapter, std::uint32_t index,
                                    D3dDisplayMode* out) {
    log("EnumAdapterModes(" + std::to_string(adapter) + ", " + std::to_string(index) + ")");
    // The tests run left to right, so modeCount is asked just about an adapter that exists. With
    // 10 modes, index 9 passes and 10 is refused.
    if (out == nullptr || adapter >= adapterCount() || index >= modeCount(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    *out = mode(adapter, index);
    return D3D_OK;
}

HRESULT Direct3D8::getAdapterDisplayMode(std::uint32_t adapter, D3dDisplayMode* out) {
    log("GetAdapterDisplayMode(" + std::to_string(adapter) + ")");
    if (out == nullptr || adapter >= adapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    return desktopMode(adapter, out);
}

HRESULT Direct3D8::checkDeviceType(std::uint32_t adapter, D3dDeviceType type,
                                   D3dFormat displayFormat, D3dFormat backBufferFormat,
                                   int windowed) {
    log(adapter_call("CheckDeviceType", adapter, type) + ", " + d3d_format_text(displayFormat) +
        ", " + d3d_format_text(backBufferFormat) + ", " + (windowed != 0 ? "TRUE" : "FALSE") + ")");
    if (adapter >= adapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    D3dDisplayMode desktop{};
    // Another device type is refused before the desktop is read. A desktop mode that cannot be
    // read also counts as not available, since the backend's answer takes it as input.
    if (type != D3DDEVTYPE_HAL || d3d_failed(desktopMode(adapter, &desktop))) {
        return D3DERR_NOTAVAILABLE;
    }
    return deviceTypeAnswer(displayFormat, backBufferFormat, windowed != 0, desktop);
}

HRESULT Direct3D8::checkDeviceFormat(std::uint32_t adapter, D3dDeviceType type,
                                     D3dFormat adapterFormat, std::uint32_t usage,
                                     D3dResourceType resourceType, D3dFormat checkFormat) {
    log(adapter_call("CheckDeviceFormat", adapter, type) + ", " + d3d_format_text(adapterFormat) +
        ", " + d3d_usage_text(usage) + ", " + d3d_resource_type_text(resourceType) + ", " +
        d3d_format_text(checkFormat) + ")");
    if (adapter >= adapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    D3dDisplayMode desktop{};
    if (type != D3DDEVTYPE_HAL || d3d_failed(desktopMode(adapter, &desktop))) {
        return D3DERR_NOTAVAILABLE;
    }
    return formatAnswer(adapterFormat, usage, resourceType, checkFormat, desktop);
}

HRESULT Direct3D8::checkDepthStencilMatch(std::uint32_t adapter, D3dDeviceType type,
                                          D3dFormat adapterFormat, D3dFormat renderTargetFormat,
                                          D3dFormat depthStencilFormat) {
    log(adapter_call("CheckDepthStencilMatch", adapter, type) + ", " +
        d3d_format_text(adapterFormat) + ", " + d3d_format_text(renderTargetFormat) + ", " +
        d3d_format_text(depthStencilFormat) + ")");
    if (adapter >= adapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    // No desktop mode is read here: the answer rests on the two formats alone, and adapterFormat
    // serves just the log line.
    if (type != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    return depthMatchAnswer(renderTargetFormat, depthStencilFormat);
}

HRESULT Direct3D8::getDeviceCaps(std::uint32_t adapter, D3dDeviceType type, D3dCaps8* caps) {
    log(adapter_call("GetDeviceCaps", adapter, type) + ")");
    if (caps == nullptr || adapter >= adapterCount()) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    capsAnswer(adapter, caps);
    return D3D_OK;
}

HRESULT Direct3D8::createDevice(std::uint32_t adapter, D3dDeviceType type, D3dWindow focusWindow,
                                std::uint32_t behaviourFlags, D3dPresentParameters* parameters,
                                Direct3DDevice8** device) {
    log(adapter_call("CreateDevice", adapter, type) + ", " + std::to_string(focusWindow) + ", " +
        d3d_create_flags_text(behaviourFlags) + ", " + d3d_present_parameters_text(parameters) +
        ")");
    // Comes before the other checks because *device is cleared next, so that each later refusal
    // leaves the caller with null.
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (parameters == nullptr || adapter >= adapterCount() ||
        !one_vertex_processing_flag(behaviourFlags)) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    // Works on the caller's own record, so values filled in stay there even when a later check
    // refuses.
    HRESULT result = completeParameters(adapter, focusWindow, parameters);
    if (d3d_failed(result)) {
        return result;
    }
    result = makeDevice(adapter, behaviourFlags, *parameters, device);
    // Clears anything a failing backend may have stored, so a failure result goes with a null
    // device.
    if (d3d_failed(result)) {
        *device = nullptr;
    }
    return result;
}

// The steps depend on each other: the window gives the client size, the desktop gives the format,
// and the format checks at the end need both filled in. Reset passes its current window as
// focusWindow, so a zero window there keeps the present one.
HRESULT Direct3D8::completeParameters(std::uint32_t adapter, D3dWindow focusWindow,
                                      D3dPresentParameters* p) {
    if (p->deviceWindow == 0) {
        p->deviceWindow = focusWindow;
    }
    Win32Rect client{};
    // Doubles as the test that the window exists. A client rectangle starts at 0, 0, so right and
    // bottom serve as width and height below.
    if (win32_get_client_rect(p->deviceWindow, &client) == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (p->multiSampleType != D3DMULTISAMPLE_NONE) {
        return D3DERR_NOTAVAILABLE;
    }
    if (p->swapEffect < D3DSWAPEFFECT_DISCARD || p->swapEffect > D3DSWAPEFFECT_COPY_VSYNC ||
        p->backBufferCount > 3) {
        return D3DERR_INVALIDCALL;
    }
    D3dDisplayMode desktop{};
    if (d3d_failed(desktopMode(adapter, &desktop))) {
        return D3DERR_NOTAVAILABLE;
    }
    // Windowed requests alone get defaults: with a 640 by 480 client area, 0 by 300 becomes 640 by
    // 300. A full-screen size of 0 stays 0 and is refused below, as is a 0 taken from an empty
    // client area.
    if (p->windowed != 0) {
        if (p->backBufferWidth == 0) {
            p->backBufferWidth = static_cast<std::uint32_t>(client.right);
        }
        if (p->backBufferHeight == 0) {
            p->backBufferHeight = static_cast<std::uint32_t>(client.bottom);
        }
        if (p->backBufferFormat == D3DFMT_UNKNOWN) {
            p->backBufferFormat = desktop.format;
        }
    }
    // Sizes beyond what any target can hold are refused before they reach the backend.
    if (p->backBufferWidth == 0 || p->backBufferHeight == 0 || p->backBufferWidth > 16384 ||
        p->backBufferHeight > 16384) {
        return D3DERR_INVALIDCALL;
    }
    if (p->backBufferCount == 0) {
        p->backBufferCount = 1;
    }
    D3dFormat display = p->windowed != 0 ? desktop.format : p->backBufferFormat;
    // Alpha belongs to the back buffer and not to the display, so full-screen A8R8G8B8 is checked
    // as an X8R8G8B8 display with an A8R8G8B8 back buffer.
    if (display == D3DFMT_A8R8G8B8) {
        display = D3DFMT_X8R8G8B8;
    }
    if (d3d_failed(deviceTypeAnswer(display, p->backBufferFormat, p->windowed != 0, desktop))) {
        return D3DERR_INVALIDCALL;
    }
    // The depth format must pass twice: as a depth surface on this display, and as a partner for
    // the back buffer. It is not looked at when automatic depth is off.
    if (p->enableAutoDepthStencil != 0 &&
        (d3d_failed(formatAnswer(display, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                 p->autoDepthStencilFormat, desktop)) ||
         d3d_failed(depthMatchAnswer(p->backBufferFormat, p->autoDepthStencilFormat)))) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

void Direct3D8::log(const std::string& line) const {
    if (recording_) {
        d3d_record_log_note(line.c_str());
    }
}

// Starts from a zeroed record, so a capability not assigned here is reported as zero.
D3dCaps8 d3d_standard_caps(std::uint32_t adapter) {
    D3dCaps8 caps{};
    caps.deviceType = D3DDEVTYPE_HAL;
    caps.adapterOrdinal = adapter;
    caps.maxTextureWidth = 2048;
    caps.maxTextureHeight = 2048;
    caps.maxTextureBlendStages = 8;
    caps.maxSimultaneousTextures = 8;
    caps.maxActiveLights = 8;
    caps.maxVertexBlendMatrices = 4;
    caps.maxVertexBlendMatrixIndex = 0;
    caps.maxPrimitiveCount = 0xFFFFF;
    caps.maxVertexIndex = 0xFFFFFF;
    caps.maxStreams = 16;
    caps.vertexShaderVersion = d3d_vs_version(1, 1);
    caps.maxVertexShaderConst = 96;
    caps.pixelShaderVersion = d3d_ps_version(1, 1);
    caps.maxPixelShaderValue = 1.0f;
    return caps;
}

// Direct3DDevice8::clear relies on this to refuse a stencil clear on formats such as D24X8 and
// D16.
bool d3d_depth_has_stencil(D3dFormat format) {
    return format == D3DFMT_D24S8 || format == D3DFMT_D15S1 || format == D3DFMT_D24X4S4;
}
