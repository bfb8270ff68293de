#pragma once

#include "host/d3d8/d3d8_types.h"

class Direct3DSurface8;

// The surface loaders of the utility library: pixels converted between any
// two formats the stand-in reads (d3d8_pixels.h) through 0xAARRGGBB, DXT
// targets through our block encoder. Only D3DX_FILTER_NONE is done: no
// scaling; target pixels past the source's rectangle become transparent
// black. A colour key other than 0, compared with the source pixel as
// A8R8G8B8, turns matching pixels into transparent black (0x00000000).
// Rectangles null mean the whole surface. The target is written through a
// lock, so render targets and depth surfaces are refused.
// Results: D3D_OK; D3DERR_INVALIDCALL for a null or unlockable target, an
// unknown format, a rectangle outside its surface or another filter.

constexpr std::uint32_t D3DX_FILTER_NONE = 1;
constexpr std::uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;

HRESULT d3dx_load_surface_from_memory(Direct3DSurface8* target, const void* targetPalette,
                                      const D3dRect* targetRect, const void* source,
                                      D3dFormat sourceFormat, std::uint32_t sourcePitch,
                                      const void* sourcePalette, const D3dRect* sourceRect,
                                      std::uint32_t filter, std::uint32_t colourKey);

HRESULT d3dx_load_surface_from_surface(Direct3DSurface8* target, const void* targetPalette,
                                       const D3dRect* targetRect, Direct3DSurface8* source,
                                       const void* sourcePalette, const D3dRect* sourceRect,
                                       std::uint32_t filter, std::uint32_t colourKey);
