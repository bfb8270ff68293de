#pragma once

#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/win32/win32_window.h"

#include <cstdlib>
#include <gtest/gtest.h>

// A window of a test class and the parameters of a windowed device on it.
inline Win32Result d3d_test_procedure(Win32Window window, unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    return win32_def_window_proc(window, message, wParam, lParam);
}

inline Win32Window d3d_test_window(int width, int height) {
    Win32WindowClass windowClass = {
        0, d3d_test_procedure, 107, WIN32_IDC_ARROW, WIN32_BLACK_BRUSH, nullptr, "D3dTest"};
    win32_register_class(&windowClass);
    return win32_create_window(WIN32_WS_EX_CLIENTEDGE, "D3dTest", "D3dTest", 0, 5, 5, width,
                               height);
}

inline D3dPresentParameters d3d_test_windowed(Win32Window window) {
    D3dPresentParameters p{};
    p.backBufferFormat = D3DFMT_UNKNOWN;
    p.backBufferCount = 1;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.deviceWindow = window;
    p.windowed = 1;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = D3DFMT_D24S8;
    return p;
}

// Creates the Direct3D object and a multithreaded, mixed-processing windowed
// device on window, failing the test when either cannot be made. The caller
// releases both.
inline void d3d_test_create_device(Win32Window window, Direct3D8** direct3d,
                                   Direct3DDevice8** device) {
    *direct3d = d3d_create8(D3D_SDK_VERSION);
    ASSERT_NE(*direct3d, nullptr);
    D3dPresentParameters p = d3d_test_windowed(window);
    ASSERT_EQ((*direct3d)->createDevice(0, D3DDEVTYPE_HAL, window,
                                        D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING,
                                        &p, device),
              D3D_OK);
}

inline void d3d_test_use_record() {
    setenv("VARNOK_D3D", "record", 1);
}

// A test on a windowed device of the backend record() picks on a window of
// size x size; the record log starts empty. The device is released after the
// test.
class D3dDeviceTest : public testing::Test {
protected:
    void start(bool record, int size) {
        if (record) {
            d3d_test_use_record();
        } else {
            setenv("VARNOK_D3D", "gl", 1);
        }
        window = d3d_test_window(size, size);
        ASSERT_NE(window, 0u);
        ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &device));
        direct3d->release();
        direct3d = nullptr;
        d3d_record_log_clear();
    }
    void TearDown() override {
        if (device != nullptr) {
            device->release();
        }
    }

    Win32Window window = 0;
    Direct3D8* direct3d = nullptr;
    Direct3DDevice8* device = nullptr;
};
