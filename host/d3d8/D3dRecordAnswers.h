#pragma once

#include "host/d3d8/d3d8_types.h"

#include <vector>

// What the record backend (VARNOK_D3D=record) answers in place of hardware.
// A test sets them before making the Direct3D object; the object reads them
// on every call, so a change applies at once. The defaults answer as the GL
// backend does on a 1024 x 768 X8R8G8B8 desktop. Game thread only.
struct D3dRecordAnswers {
    bool refuseCreate = false;         // d3d_create8 answers null
    std::uint32_t adapterCount = 1;    // adapters are named "record 0", "record 1", ...
    std::vector<D3dDisplayMode> modes; // every adapter's modes, in this order
    D3dDisplayMode desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    HRESULT desktopResult = D3D_OK; // a failure makes the desktop unreadable
    // Back-buffer formats CheckDeviceType accepts (for any display format).
    std::vector<D3dFormat> deviceTypeFormats;
    // Formats CheckDeviceFormat accepts with D3DUSAGE_RENDERTARGET.
    std::vector<D3dFormat> renderTargetFormats;
    // Formats it accepts for textures and surfaces without a target usage.
    std::vector<D3dFormat> textureFormats;
    // Formats it accepts with D3DUSAGE_DEPTHSTENCIL; CheckDepthStencilMatch too.
    std::vector<D3dFormat> depthFormats;
    D3dCaps8 caps = {};
    // Answers of successive CreateDevice calls that pass the argument checks;
    // after them createDeviceOtherwise.
    std::vector<HRESULT> createDeviceResults;
    HRESULT createDeviceOtherwise = D3D_OK;
    // Answers of successive CreateTexture calls that pass the argument
    // checks, on each device; after them createTextureOtherwise.
    std::vector<HRESULT> createTextureResults;
    HRESULT createTextureOtherwise = D3D_OK;
    // What CopyRects answers once its arguments passed (D3D_OK copies).
    HRESULT copyRectsResult = D3D_OK;
    HRESULT presentResult = D3D_OK;
    HRESULT resetResult = D3D_OK;
    HRESULT cooperativeLevel = D3D_OK;
    // The memory query: DirectDrawCreateEx's answer and the figures in bytes.
    HRESULT directDrawResult = D3D_OK;
    std::uint32_t localVideoMemory = 64u << 20;
    std::uint32_t nonLocalVideoMemory = 128u << 20;
};

// The defaults described above.
D3dRecordAnswers d3d_record_default_answers();

// Replaces the answers (the CreateDevice sequence starts again).
void d3d_record_set_answers(const D3dRecordAnswers& answers);

// The answers in force, as the backend reads them.
D3dRecordAnswers& d3d_record_answers();
