#pragma once

#include "host/d3d8/Direct3D8.h"

// The Direct3D object of the GL backend: SDL's displays and modes, OpenGL
// devices (see Direct3D8 for what it offers).
class GlDirect3D8 final : public Direct3D8 {
public:
    GlDirect3D8() : Direct3D8(false) {}

protected:
    std::uint32_t adapterCount() override;
    void identify(std::uint32_t adapter, D3dAdapterIdentifier8* identifier) override;
    std::uint32_t modeCount(std::uint32_t adapter) override;
    D3dDisplayMode mode(std::uint32_t adapter, std::uint32_t index) override;
    HRESULT desktopMode(std::uint32_t adapter, D3dDisplayMode* out) override;
    HRESULT deviceTypeAnswer(D3dFormat displayFormat, D3dFormat backBufferFormat, bool windowed,
                             const D3dDisplayMode& desktop) override;
    HRESULT formatAnswer(D3dFormat adapterFormat, std::uint32_t usage, D3dResourceType resourceType,
                         D3dFormat checkFormat, const D3dDisplayMode& desktop) override;
    HRESULT depthMatchAnswer(D3dFormat renderTargetFormat, D3dFormat depthStencilFormat) override;
    void capsAnswer(std::uint32_t adapter, D3dCaps8* caps) override;
    HRESULT makeDevice(std::uint32_t adapter, std::uint32_t behaviourFlags,
                       const D3dPresentParameters& parameters, Direct3DDevice8** device) override;
};

// The format an SDL pixel format reads as: 24 and 32 bits X8R8G8B8, 565
// R5G6B5, 555 X1R5G5B5; anything else D3DFMT_UNKNOWN.
D3dFormat d3d_format_of_sdl(std::uint32_t sdlPixelFormat);
