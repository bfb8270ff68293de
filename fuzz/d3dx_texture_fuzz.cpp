// Image files as the texture loader reads whole files (PNG, JPEG, TGA, BMP):
// the bytes go through the utility library's texture creation from memory on
// a device of the record backend (made with the first input) in the 32-bit
// format with alpha, one level, and a made texture is released again. The
// readers report nothing fatal: libpng's and libjpeg's errors are refusals.

#include "fuzz/support/fuzz_report.h"
#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/d3dx/d3dx_surface.h"
#include "host/d3dx/d3dx_texture.h"
#include "host/win32/win32_window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const char* const kErrors[] = {nullptr};

Win32Result procedure(Win32Window window, unsigned message, std::uintptr_t wParam,
                      std::intptr_t lParam) {
    return win32_def_window_proc(window, message, wParam, lParam);
}

Direct3DDevice8* make_device() {
    setenv("VARNOK_D3D", "record", 1);
    Win32WindowClass windowClass = {0,       procedure,    107, WIN32_IDC_ARROW, WIN32_BLACK_BRUSH,
                                    nullptr, "TextureFuzz"};
    win32_register_class(&windowClass);
    Win32Window window = win32_create_window(0, "TextureFuzz", "TextureFuzz", 0, 0, 0, 64, 64);
    Direct3D8* direct3d = d3d_create8(D3D_SDK_VERSION);
    if (window == 0 || direct3d == nullptr) {
        return nullptr;
    }
    D3dPresentParameters p = {};
    p.backBufferCount = 1;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.deviceWindow = window;
    p.windowed = 1;
    Direct3DDevice8* device = nullptr;
    direct3d->createDevice(0, D3DDEVTYPE_HAL, window,
                           D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device);
    direct3d->release();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    static Direct3DDevice8* device = make_device();
    if (device == nullptr) {
        return 0;
    }
    Direct3DTexture8* texture = nullptr;
    if (d3dx_create_texture_from_file_in_memory_ex(
            device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
            0x80004, D3DX_DEFAULT, 0, nullptr, nullptr, &texture) == D3D_OK) {
        texture->release();
    }
    d3d_record_log_clear();
    fuzz_expect_fatal(kErrors);
    return 0;
}
