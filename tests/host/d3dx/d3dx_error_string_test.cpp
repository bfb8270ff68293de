/*
 * Looks up names for Direct3D result codes through d3dx_get_error_string and checks the text, the
 * cut at the given size and the refusal of a null or empty buffer.
 */
#include "host/d3dx/d3dx_error_string.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(D3dxErrorString, NamesTheResultCutToTheBuffer) {
    static const struct {
        HRESULT result;
        std::uint32_t size;
        const char* text;
    } rows[] = {
        {D3DERR_NOTAVAILABLE, 39, "D3DERR_NOTAVAILABLE"},
        {D3DERR_DEVICELOST, 39, "D3DERR_DEVICELOST"},
        {D3DERR_UNSUPPORTEDALPHAOPERATION, 39, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
        {D3D_E_OUTOFMEMORY, 39, "E_OUTOFMEMORY"},
        {D3D_OK, 39, "D3D_OK"},
        {D3DERR_NOTAVAILABLE, 8, "D3DERR_"},
        {D3DERR_NOTAVAILABLE, 1, ""},
        {static_cast<HRESULT>(0x80001234u), 39, "Unknown error 0x80001234"},
    };
    for (const auto& row : rows) {
        char buffer[64];
        // The fill makes a missing terminator or an overrun visible. The size counts the
        // terminator, so 8 leaves seven characters, "D3DERR_", and 1 leaves an empty string.
        std::memset(buffer, 'x', sizeof(buffer));
        ASSERT_EQ(d3dx_get_error_string(row.result, buffer, row.size), D3D_OK);
        EXPECT_STREQ(buffer, row.text);
        EXPECT_EQ(buffer[row.size], 'x'); // nothing written past the buffer
    }
    char one[1];
    EXPECT_EQ(d3dx_get_error_string(D3D_OK, nullptr, 39), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3dx_get_error_string(D3D_OK, one, 0), D3DERR_INVALIDCALL);
}

} // namespace
