#pragma once

#include "host/d3d8/d3d8_types.h"

#include <string>

class Direct3DDevice8;

// The Direct3D object: adapters, their display modes, format and device-type
// checks, capabilities and device creation. Made by d3d_create8 with the
// backend the setting VARNOK_D3D picks: "gl" (the default) answers from SDL's
// displays and the OpenGL renderer; "record" draws nothing, logs every call
// (host/d3d8/d3d8_record_log.h) and answers what a test set
// (host/d3d8/D3dRecordAnswers.h).
//
// Reference counted: d3d_create8 gives one reference, each device holds one
// more; the object goes with the last release. Game thread only.
//
// What the GL backend offers: one adapter per SDL display; its modes, all as
// X8R8G8B8; the desktop mode with 24- and 32-bit desktops as X8R8G8B8, 565 as
// R5G6B5 and 555 as X1R5G5B5; full-screen devices on X8R8G8B8 displays with
// X8R8G8B8 or A8R8G8B8 back buffers, windowed ones on the desktop format with
// any 16- or 32-bit RGB back buffer; render targets of the 16- and 32-bit RGB
// formats; textures of those, A4R4G4B4, X4R4G4B4, DXT1 and DXT3 (no
// R8G8B8); depth surfaces and depth textures D24S8, D24X8 and D16; vertex and
// pixel shader version 1.1 and 4 vertex blend matrices.
class Direct3D8 {
public:
    virtual ~Direct3D8() = default;
    Direct3D8(const Direct3D8&) = delete;
    Direct3D8& operator=(const Direct3D8&) = delete;

    std::uint32_t addRef();
    // Result: the references left; the object is gone at 0.
    std::uint32_t release();

    std::uint32_t getAdapterCount();
    // D3DERR_INVALIDCALL for an unknown adapter or a null record.
    HRESULT getAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags,
                                 D3dAdapterIdentifier8* identifier);
    // 0 for an unknown adapter.
    std::uint32_t getAdapterModeCount(std::uint32_t adapter);
    // D3DERR_INVALIDCALL for an unknown adapter, mode index or a null record.
    HRESULT enumAdapterModes(std::uint32_t adapter, std::uint32_t mode, D3dDisplayMode* out);
    // The desktop mode of the adapter.
    HRESULT getAdapterDisplayMode(std::uint32_t adapter, D3dDisplayMode* out);
    // D3D_OK when a device of the type can run with the display and back-buffer
    // formats, windowed or not; D3DERR_NOTAVAILABLE when not.
    HRESULT checkDeviceType(std::uint32_t adapter, D3dDeviceType type, D3dFormat displayFormat,
                            D3dFormat backBufferFormat, int windowed);
    // D3D_OK when a resource of the type, usage and format can be made on a
    // display of adapterFormat; D3DERR_NOTAVAILABLE when not.
    HRESULT checkDeviceFormat(std::uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat,
                              std::uint32_t usage, D3dResourceType resourceType,
                              D3dFormat checkFormat);
    // D3D_OK when the depth format can go with the render-target format;
    // D3DERR_NOTAVAILABLE when not.
    HRESULT checkDepthStencilMatch(std::uint32_t adapter, D3dDeviceType type,
                                   D3dFormat adapterFormat, D3dFormat renderTargetFormat,
                                   D3dFormat depthStencilFormat);
    HRESULT getDeviceCaps(std::uint32_t adapter, D3dDeviceType type, D3dCaps8* caps);

    // Creates the device for the window (parameters' device window, else the
    // focus window). Exactly one of the SOFTWARE_, HARDWARE_ and
    // MIXED_VERTEXPROCESSING flags must be set. A windowed size of 0 takes the
    // client size, a windowed UNKNOWN format the desktop format, a back-buffer
    // count of 0 one buffer; these are written back into the parameters.
    // Results: D3D_OK with *device set; D3DERR_INVALIDCALL for null records,
    // an unknown adapter, a dead window, bad flags or sizes, or formats the
    // backend does not offer; D3DERR_NOTAVAILABLE for another device type or
    // multisampling; or the backend's own refusal (*device null).
    HRESULT createDevice(std::uint32_t adapter, D3dDeviceType type, D3dWindow focusWindow,
                         std::uint32_t behaviourFlags, D3dPresentParameters* parameters,
                         Direct3DDevice8** device);

    // Whether this is the record backend.
    bool recording() const { return recording_; }

protected:
    explicit Direct3D8(bool recording) : recording_(recording) {}

    // Adds a line to the record log when recording.
    void log(const std::string& line) const;

    // Backend answers, for arguments already checked.
    virtual std::uint32_t adapterCount() = 0;
    virtual void identify(std::uint32_t adapter, D3dAdapterIdentifier8* identifier) = 0;
    virtual std::uint32_t modeCount(std::uint32_t adapter) = 0;
    virtual D3dDisplayMode mode(std::uint32_t adapter, std::uint32_t index) = 0;
    virtual HRESULT desktopMode(std::uint32_t adapter, D3dDisplayMode* out) = 0;
    virtual HRESULT deviceTypeAnswer(D3dFormat displayFormat, D3dFormat backBufferFormat,
                                     bool windowed, const D3dDisplayMode& desktop) = 0;
    virtual HRESULT formatAnswer(D3dFormat adapterFormat, std::uint32_t usage,
                                 D3dResourceType resourceType, D3dFormat checkFormat,
                                 const D3dDisplayMode& desktop) = 0;
    virtual HRESULT depthMatchAnswer(D3dFormat renderTargetFormat,
                                     D3dFormat depthStencilFormat) = 0;
    virtual void capsAnswer(std::uint32_t adapter, D3dCaps8* caps) = 0;
    // Makes the device; the parameters are complete (sizes and formats filled
    // in, window alive).
    virtual HRESULT makeDevice(std::uint32_t adapter, std::uint32_t behaviourFlags,
                               const D3dPresentParameters& parameters,
                               Direct3DDevice8** device) = 0;

private:
    friend class Direct3DDevice8;

    // Fills in and checks parameters for createDevice and Direct3DDevice8::reset.
    HRESULT completeParameters(std::uint32_t adapter, D3dWindow focusWindow,
                               D3dPresentParameters* parameters);

    bool recording_;
    std::uint32_t references_ = 1;
};

// Makes the Direct3D object of the backend VARNOK_D3D picks ("record", else
// "gl"). Null when sdkVersion is not D3D_SDK_VERSION, when video cannot start
// (gl), or when the test's answers refuse it (record).
Direct3D8* d3d_create8(std::uint32_t sdkVersion);

// The capabilities both backends report unless a test sets others: vertex and
// pixel shaders 1.1, 4 blend matrices, 8 texture stages, 8 lights.
D3dCaps8 d3d_standard_caps(std::uint32_t adapter);

// Whether the depth format has stencil bits.
bool d3d_depth_has_stencil(D3dFormat format);
