#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3dx/d3dx_error_string.h"
#include "host/win32/win32_message_box.h"

namespace {

constexpr std::uint32_t RND_BLEND_MATRICES_FOR_HARDWARE_SKINNING = 3;

} // namespace

bool RenderDriver::createDevice(int width, int height, int bitsPerPixel, bool windowedMode) {
    failureShown = false;
    if (d3d == nullptr) {
        return false;
    }
    windowedFlag = windowedMode ? 1 : 0;
    requestedW = static_cast<std::int16_t>(width);
    requestedH = static_cast<std::int16_t>(height);
    requestedBits = static_cast<std::int16_t>(bitsPerPixel);
    viewportRect = {0, 0, width, height};
    createWindow();
    if (windowedMode) {
        Win32Rect client = {};
        if (win32_get_client_rect(gameWindow, &client) != 0) {
            viewportRect.width = client.right;
            viewportRect.height = client.bottom;
        }
    }
    screenWidth = viewportRect.width;
    screenHeight = viewportRect.height;
    if (adapterIndex == -1) {
        getAdapters(nullptr);
        adapterIndex = 0;
    }

    D3dPresentParameters p = {};
    if (windowedMode) {
        D3dDisplayMode desktop = {};
        if (d3d_failed(d3d->getAdapterDisplayMode(0, &desktop))) {
            return false;
        }
        // Size 0: the client area. The bits per pixel follow the desktop.
        p.backBufferFormat = desktop.format;
        p.backBufferCount = 1;
        p.swapEffect = D3DSWAPEFFECT_DISCARD;
        p.deviceWindow = gameWindow;
        p.windowed = 1;
    } else {
        p.backBufferWidth = static_cast<std::uint32_t>(width);
        p.backBufferHeight = static_cast<std::uint32_t>(height);
        p.backBufferFormat = fullScreenFormat(bitsPerPixel);
        p.backBufferCount = 1;
        p.swapEffect = D3DSWAPEFFECT_FLIP;
        p.deviceWindow = gameWindow;
        p.windowed = 0;
        p.fullScreenRefreshRate = D3DPRESENT_RATE_DEFAULT;
        p.fullScreenPresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    }
    takeBitsOf(p.backBufferFormat);
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = findDepthFormat(p.backBufferFormat);

    parameters = p;
    HRESULT result = d3d->createDevice(
        static_cast<std::uint32_t>(adapterIndex), D3DDEVTYPE_HAL, gameWindow,
        D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING, &parameters, &d3dDevice);
    if (d3d_failed(result)) {
        parameters = p;
        result = d3d->createDevice(
            static_cast<std::uint32_t>(adapterIndex), D3DDEVTYPE_HAL, gameWindow,
            D3DCREATE_MULTITHREADED | D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &d3dDevice);
    }
    if (d3d_failed(result)) {
        d3dDevice = nullptr;
        reportFailure(result);
        win32_message_box("Varnok", "Create hw 3d device FAILED");
        releaseAll();
        win32_destroy_window(gameWindow);
        return false;
    }
    rnd_device = d3dDevice;

    lost = false;
    clearAllBuffers();
    // Past a report the device is gone: nothing below may run.
    if (!probeTextureFormats()) {
        return false;
    }

    D3dViewport8 viewport = {static_cast<std::uint32_t>(viewportRect.x),
                             static_cast<std::uint32_t>(viewportRect.y),
                             static_cast<std::uint32_t>(viewportRect.width),
                             static_cast<std::uint32_t>(viewportRect.height),
                             0.0f,
                             1.0f};
    result = d3dDevice->setViewport(&viewport);
    if (d3d_failed(result)) {
        reportFailure(result);
        return false;
    }
    setPerspective(fov, 0.0f);

    d3dDevice->getDeviceCaps(&caps);
    noVertexShader = caps.vertexShaderVersion < d3d_vs_version(1, 1);
    pixelShaders = caps.pixelShaderVersion >= d3d_ps_version(1, 1);
    if (caps.maxVertexBlendMatrices >= RND_BLEND_MATRICES_FOR_HARDWARE_SKINNING) {
        skinnedUsage = 0;
    }
    return true;
}

void RenderDriver::releaseAll() {
    if (d3dDevice != nullptr) {
        if (rnd_device == d3dDevice) {
            rnd_device = nullptr;
        }
        for (std::uint32_t stage = 0; stage < 8; ++stage) {
            d3dDevice->setTexture(stage, nullptr);
        }
        d3dDevice->release();
        d3dDevice = nullptr;
    }
    if (d3d != nullptr) {
        d3d->release();
        d3d = nullptr;
    }
}

void RenderDriver::reportFailure(HRESULT result) {
    failureShown = true;
    char text[RND_ERROR_TEXT_SIZE];
    d3dx_get_error_string(result, text, RND_ERROR_TEXT_SIZE);
    win32_message_box("Varnok", text);
    releaseAll();
    win32_destroy_window(gameWindow);
}

void RenderDriver::takeBitsOf(D3dFormat format) {
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        requestedBits = 32;
    } else if (format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5) {
        requestedBits = 16;
    }
}
