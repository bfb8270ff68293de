/*
 * Sets up the driver object and its global pointer, and carries out the plain device services:
 * presenting, clearing, the viewport and the video memory query. Frame and viewport calls return
 * early while there is no device. The viewport rectangle is stored first and then sent to the
 * device by a shared helper, where a refusal goes to the failure report. The remaining operations
 * answer with constants.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/DirectDraw7.h"
#include "render/d3d8/VertexBuffer.h"

#include <cstdio>

RenderDriver* rnd_driver = nullptr;
Direct3DDevice8* rnd_device = nullptr;

RenderDriver::RenderDriver() {
    // The Direct3D object is created before the mode table of adapter 0 is filled.
    rnd_driver = this;
    rnd_skinned_usage = 0x80000000u;
    d3d = d3d_create8(D3D_SDK_VERSION);
    enumDisplayModes(0);
}

RenderDriver::~RenderDriver() {
    releaseAll();
    // The global is cleared only while it still points at this object, so destroying an older
    // driver leaves a newer one reachable.
    if (rnd_driver == this) {
        rnd_driver = nullptr;
    }
}

void RenderDriver::present() {
    if (d3dDevice == nullptr) {
        return;
    }
    // Nothing resets a lost device: drawing goes on against it until the
    // window closes.
    if (d3dDevice->present(nullptr, nullptr, 0, nullptr) == D3DERR_DEVICELOST) {
        std::fputs("Device Lost\n", stdout);
        std::fflush(stdout);
        lost = true;
    }
}

void RenderDriver::clear(bool target, bool depth, std::uint32_t colour) {
    if (d3dDevice == nullptr) {
        return;
    }
    std::uint32_t flags = (target ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0);
    d3dDevice->clear(0, nullptr, flags, colour, RND_FAR_DEPTH, 0);
}

// Three colour clears with two presents between them blacken a chain of up to three buffers. Depth
// is cleared once, as presenting does not swap the depth buffer. The last clear is not presented
// and leaves the back buffer black for the next frame.
void RenderDriver::clearAllBuffers() {
    if (d3dDevice == nullptr) {
        return;
    }
    d3dDevice->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    present();
    d3dDevice->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    present();
    d3dDevice->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
}

void RenderDriver::setAdapter(int index) {
    adapterIndex = index;
}

void RenderDriver::getScreenSize(int* width, int* height) {
    if (width != nullptr) {
        *width = screenWidth;
    }
    if (height != nullptr) {
        *height = screenHeight;
    }
}

void RenderDriver::setViewport(const RenderRect& rect) {
    if (d3dDevice == nullptr) {
        return;
    }
    viewportRect = rect;
    applyViewport(0.0f, 1.0f);
}

// The caller must have checked that a device exists. After false the failure report has released
// it, so nothing may be drawn on that path.
bool RenderDriver::applyViewport(float minZ, float maxZ) {
    D3dViewport8 viewport = {static_cast<std::uint32_t>(viewportRect.x),
                             static_cast<std::uint32_t>(viewportRect.y),
                             static_cast<std::uint32_t>(viewportRect.width),
                             static_cast<std::uint32_t>(viewportRect.height),
                             minZ,
                             maxZ};
    HRESULT result = d3dDevice->setViewport(&viewport);
    if (d3d_failed(result)) {
        reportFailure(result);
        return false;
    }
    return true;
}

bool RenderDriver::getVideoMemory(std::uint32_t* nonLocal, std::uint32_t* local) {
    DirectDraw7* draw = nullptr;
    if (d3d_failed(ddraw_create_ex(&draw))) {
        return true;
    }
    DdsCaps2 caps = {DDSCAPS_LOCALVIDMEM, 0, 0, 0};
    HRESULT result = draw->getAvailableVidMem(&caps, local, nullptr);
    // The result follows the local query alone: non-local memory is asked for only when that
    // succeeded, and a failure there goes unreported. The DirectDraw object is released either
    // way.
    if (!d3d_failed(result)) {
        caps.caps = DDSCAPS_NONLOCALVIDMEM;
        draw->getAvailableVidMem(&caps, nonLocal, nullptr);
    }
    draw->release();
    return !d3d_failed(result);
}

bool RenderDriver::sphereInProjection(float, float, float, float, const Matrix4&) {
    return true;
}

bool RenderDriver::reserved68(int, int, int) {
    return true;
}

// This and the following operations hold their places in the fixed slot order; removing one would
// shift the slots after it.
int RenderDriver::reserved76() {
    return -1;
}

int RenderDriver::reserved77() {
    return -1;
}

int RenderDriver::reserved78() {
    return -1;
}

int RenderDriver::reserved79() {
    return -1;
}

int RenderDriver::reserved80() {
    return -1;
}
