/*
 * Turns a result code into text in the caller's buffer: the name d3d_result_name finds for it, or
 * the value in hexadecimal when there is none.
 */
#include "host/d3dx/d3dx_error_string.h"

#include "host/d3d8/d3d8_names.h"

#include <cstdio>

HRESULT d3dx_get_error_string(HRESULT result, char* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) {
        return D3DERR_INVALIDCALL;
    }
    const char* name = d3d_result_name(result);
    if (name != nullptr) {
        std::snprintf(buffer, size, "%s", name);
    } else {
        std::snprintf(buffer, size, "Unknown error 0x%08X", static_cast<std::uint32_t>(result));
    }
    return D3D_OK;
}
