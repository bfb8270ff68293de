#pragma once

#include "host/d3d8/d3d8_types.h"

// The text of a result, as the renderer shows it in its failure boxes: the
// result's name ("D3DERR_NOTAVAILABLE"), or "Unknown error 0x%08X" for a value
// without one. Written into buffer and cut to size - 1 characters.
// Result: D3D_OK, or D3DERR_INVALIDCALL for a null buffer or size 0.
HRESULT d3dx_get_error_string(HRESULT result, char* buffer, std::uint32_t size);
