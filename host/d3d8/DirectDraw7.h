#pragma once

#include "host/d3d8/d3d8_types.h"

// The DirectDraw object, kept for its one use here: how much video memory
// there is. The figures come from the OpenGL context current on the calling
// thread (the device's, on the game thread): the memory-information
// extensions of the driver where it has them, else 0. The record backend
// answers the figures a test set (host/d3d8/D3dRecordAnswers.h).

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_INVALIDPARAMS = D3D_E_INVALIDARG;
constexpr HRESULT DDERR_NODIRECTDRAWHW = d3d_failure_code(563);

// Capability bits of the memory query.
constexpr std::uint32_t DDSCAPS_TEXTURE = 0x00001000;
constexpr std::uint32_t DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr std::uint32_t DDSCAPS_NONLOCALVIDMEM = 0x08000000;
constexpr std::uint32_t DDSCAPS_LOCALVIDMEM = 0x10000000;

struct DdsCaps2 {
    std::uint32_t caps;
    std::uint32_t caps2;
    std::uint32_t caps3;
    std::uint32_t caps4;
};

class DirectDraw7 {
public:
    explicit DirectDraw7(bool recording) : recording_(recording) {}

    // Total and free bytes of the memory the capabilities name: local (on the
    // graphics card) or non-local (reached over the bus). Either output may be
    // null. DDERR_INVALIDPARAMS for null capabilities or both kinds at once.
    HRESULT getAvailableVidMem(const DdsCaps2* caps, std::uint32_t* total, std::uint32_t* free);

    // Frees the object. Result 0.
    std::uint32_t release();

private:
    bool recording_;
};

// Makes the object (backend as for d3d_create8). DD_OK with *out set, or a
// failure with *out null (DDERR_INVALIDPARAMS for a null out).
HRESULT ddraw_create_ex(DirectDraw7** out);
