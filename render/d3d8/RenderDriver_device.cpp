/*
 * Creates the Direct3D 8 device with its window, sets its starting states, makes the objects the
 * driver draws with, and takes it all down again. createDevice goes from window to present
 * parameters, device, states, capabilities, and then buffers and shaders. A failed first attempt
 * is repeated with software vertex processing, and a failure that remains goes to reportFailure,
 * which ends in releaseAll. releaseAll clears the pointers it frees, so it can run twice in a row.
 * It drops d3d as well, so createDevice then returns false until d3d is set again.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3dx/d3dx_error_string.h"
#include "host/win32/win32_message_box.h"
#include "render/MeshSection.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/VertexBuffer.h"
#include "render/d3d8/rnd_device_objects.h"
#include "render/d3d8/rnd_paint_programs.h"

#include <cstring>

namespace {

// The number of blend matrices the device must report before createDevice changes the usage of
// skinned buffers.
constexpr std::uint32_t RND_BLEND_MATRICES_FOR_HARDWARE_SKINNING = 3;
// The decal code fills screenBuffer1 up to a constant of its own with the same value, so the two
// must change together.
constexpr int RND_SCREEN_VERTICES = 1024;
constexpr std::uint32_t RND_SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr std::uint32_t RND_PARTICLE_FVF =
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX3;
// Dynamic usage is what permits the DISCARD locks made when the buffers are refilled. Write-only
// means the contents must not be read back.
constexpr std::uint32_t RND_DYNAMIC_USAGE = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
// Decal targets up to 256x256 share this surface; decalDepthFor finds or makes another for larger
// ones.
constexpr std::uint32_t RND_TARGET_DEPTH_SIZE = 256;
constexpr std::uint32_t RND_STEP_TEXELS = 256;

// Takes the pointer by reference and nulls it, so a second releaseAll deletes null, which does
// nothing.
template <class T>
void delete_record(T*& record) {
    delete record;
    record = nullptr;
}

// Texture stage states are passed as 32-bit integers, and the mip bias is expected as the bit
// pattern of a float. -1.0f becomes 0xBF800000, whereas a cast would convert the value.
std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Mip levels are chosen one step sharper than the device would.
constexpr float RND_MIP_BIAS = -1.0f;

} // namespace

// Gives a new device the states the driver starts from. createDevice calls it after the texture
// formats have been probed, as a failed probe leaves no device.
void RenderDriver::setCreationStates() {
    if (dither != 0) {
        d3dDevice->setRenderState(D3DRS_DITHERENABLE, 1);
    }
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        d3dDevice->setTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d3dDevice->setTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        d3dDevice->setTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
        d3dDevice->setTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        d3dDevice->setTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        d3dDevice->setTextureStageState(stage, D3DTSS_MIPMAPLODBIAS, float_bits(RND_MIP_BIAS));
    }
    setBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d3dDevice->setRenderState(D3DRS_CULLMODE, cullState);
    // Lets lighting take material colours from the vertices, which the ambient source chosen in
    // createDevice relies on.
    d3dDevice->setRenderState(D3DRS_COLORVERTEX, 1);
    d3dDevice->setRenderState(D3DRS_LOCALVIEWER, 1);
    d3dDevice->setRenderState(D3DRS_LIGHTING, 1);
    // Normals are not brought back to unit length after the transform, so a world matrix with
    // scale changes the brightness of lit surfaces.
    d3dDevice->setRenderState(D3DRS_NORMALIZENORMALS, 0);
}

// The position in the list is the slot in paintShaders. A program that fails to build leaves 0 in
// its slot, which in Direct3D 8 stands for no pixel shader, and the others are still tried.
void RenderDriver::createPaintShaders() {
    const std::uint32_t* programs[3] = {rnd_decal_paint_program, rnd_plain_paint_program,
                                        rnd_colour_paint_program};
    for (int n = 0; n < 3; ++n) {
        if (d3d_failed(d3dDevice->createPixelShader(programs[n], &paintShaders[n]))) {
            paintShaders[n] = 0;
        }
    }
}

// Shared by all drivers and possibly changed by createDevice once the capabilities are known, so
// buffers made before that may have another usage.
std::uint32_t RenderDriver::skinnedBufferUsage() const {
    return rnd_skinned_usage;
}

void RenderDriver::createDeviceObjects() {
    // Quads of the dynamic vertices: (4q, 4q+1, 4q+3) and (4q, 4q+3, 4q+2).
    int quads = dynamicCapacity > 1024 ? dynamicCapacity / 4 : 256;
    // Two triangles for each quad, six indices in all. A dynamicCapacity of 2048 gives 512 quads
    // and 1024 triangles; at 1024 or less there are 256 quads.
    quadIndexBuffer = new IndexBuffer(quads * 2, 0);
    void* data = nullptr;
    if (quadIndexBuffer->lock(0, 0, &data, 0)) {
        auto* indices = static_cast<std::uint16_t*>(data);
        for (int q = 0; q < quads; ++q) {
            // Indices are 16 bits wide, so 4q has to stay below 65536. Quad 1 becomes 4, 5, 7 and
            // 4, 7, 6.
            const std::uint16_t first = static_cast<std::uint16_t>(4 * q);
            const std::uint16_t quad[6] = {first,
                                           static_cast<std::uint16_t>(first + 1),
                                           static_cast<std::uint16_t>(first + 3),
                                           first,
                                           static_cast<std::uint16_t>(first + 3),
                                           static_cast<std::uint16_t>(first + 2)};
            for (int n = 0; n < 6; ++n) {
                indices[6 * q + n] = quad[n];
            }
        }
        quadIndexBuffer->unlock();
    }
    screenBuffer0 = new VertexBuffer(RND_SCREEN_VERTICES, RND_SCREEN_FVF, RND_DYNAMIC_USAGE);
    screenBuffer1 = new VertexBuffer(RND_SCREEN_VERTICES, RND_SCREEN_FVF, RND_DYNAMIC_USAGE);
    particleVertices = new VertexBuffer(dynamicCapacity, RND_PARTICLE_FVF, RND_DYNAMIC_USAGE);
    if (d3d_failed(d3dDevice->createDepthStencilSurface(RND_TARGET_DEPTH_SIZE,
                                                        RND_TARGET_DEPTH_SIZE, D3DFMT_D24X8,
                                                        D3DMULTISAMPLE_NONE, &depthSurface))) {
        // Null counts as not fitting in decalDepthFor, so decals go on with a surface of their
        // own.
        depthSurface = nullptr;
    }
    // The step texture: opaque white up to texel 127, transparent black beyond.
    Direct3DTexture8* step = nullptr;
    if (!d3d_failed(d3dDevice->createTexture(RND_STEP_TEXELS, 1, 1, 0, D3DFMT_A8R8G8B8,
                                             D3DPOOL_MANAGED, &step))) {
        // The wrapper is made before the texels are written, so stepTex exists even if the lock
        // below fails.
        stepTex = new DeviceTexture(step, RND_FORMAT_32_ALPHA_FIXED);
        D3dLockedRect locked = {};
        if (!d3d_failed(step->lockRect(0, &locked, nullptr, 0))) {
            auto* texels = static_cast<std::uint32_t*>(locked.bits);
            for (std::uint32_t n = 0; n < RND_STEP_TEXELS; ++n) {
                // The texture is one row high, so the texels can be written as a plain array
                // without regard to the row pitch.
                texels[n] = n < RND_STEP_TEXELS / 2 ? 0xFFFFFFFFu : 0u;
            }
            step->unlockRect(0);
        }
    }
}

// Returns true once the device and its objects are ready. The window must exist before the device,
// and the present parameters depend on the window mode and on the adapter's formats.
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
        // In a window the client area counts, not the size asked for. If it cannot be read, the
        // requested size stays.
        Win32Rect client = {};
        if (win32_get_client_rect(gameWindow, &client) != 0) {
            viewportRect.width = client.right;
            viewportRect.height = client.bottom;
        }
    }
    screenWidth = viewportRect.width;
    screenHeight = viewportRect.height;
    // -1 means no adapter has been chosen yet; the first one is then taken.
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
        // Shows a finished frame at once instead of waiting for the vertical retrace.
        p.fullScreenPresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    }
    // Records the depth really used, which in a window is the desktop's and may differ from
    // bitsPerPixel.
    takeBitsOf(p.backBufferFormat);
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = findDepthFormat(p.backBufferFormat);

    parameters = p;
    HRESULT result = d3d->createDevice(
        static_cast<std::uint32_t>(adapterIndex), D3DDEVTYPE_HAL, gameWindow,
        D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING, &parameters, &d3dDevice);
    if (d3d_failed(result)) {
        // The first attempt may have written into parameters, so the second starts again from the
        // untouched copy.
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
    setCreationStates();

    if (!applyViewport(0.0f, 1.0f)) {
        return false;
    }
    setPerspective(fov, 0.0f);

    d3dDevice->getDeviceCaps(&caps);
    noVertexShader = caps.vertexShaderVersion < d3d_vs_version(1, 1);
    pixelShaders = caps.pixelShaderVersion >= d3d_ps_version(1, 1);
    // With enough blend matrices skinned buffers get usage 0; otherwise rnd_skinned_usage keeps
    // the value it had.
    if (caps.maxVertexBlendMatrices >= RND_BLEND_MATRICES_FOR_HARDWARE_SKINNING) {
        rnd_skinned_usage = 0;
    }
    d3dDevice->setRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    // Fog follows the distance from the eye rather than depth, so it does not shift as the camera
    // turns.
    d3dDevice->setRenderState(D3DRS_RANGEFOGENABLE, 1);

    createDeviceObjects();
    // Owned by the driver and freed with delete[] in releaseAll.
    sphere = new RenderLineVertex[RND_SPHERE_VERTICES];
    rnd_build_sphere_table(sphere);
    if (pixelShaders) {
        createPaintShaders();
    }

    // The white material; ambient light follows the vertex colour.
    D3dMaterial8 white = {};
    white.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    white.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    d3dDevice->setMaterial(&white);
    setAmbient(ambientColour);
    d3dDevice->setRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    d3dDevice->setRenderState(D3DRS_SPECULARENABLE, 0);
    // Specular and emissive come from the material, where they are zero, so neither adds light.
    d3dDevice->setRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    d3dDevice->setRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    return true;
}

// Frees what the driver made, in an order that puts resources before the device and the device
// before d3d, and resets the bookkeeping that referred to them. Members that were not created yet
// are null.
void RenderDriver::releaseAll() {
    // Buffers still on their way to the release job go before the device.
    rnd_wait_batch_releases();
    // Every shadow texture made, the last used as shadow map among them.
    for (DeviceTexture*& made : madeShadows) {
        made->release();
        delete_record(made);
    }
    madeShadows.clear();
    // Cleared without a delete, because it points to one of the textures freed by the loop above.
    shadowTexture = nullptr;
    delete_record(screenBuffer0);
    delete_record(quadIndexBuffer);
    delete_record(screenBuffer1);
    rnd_release_object(depthSurface);
    delete_record(stepTex);
    delete_record(particleVertices);
    releaseCapture();
    // The screen buffers went with their locks.
    textLocked = decalLocked = false;
    textVertices = decalData = nullptr;
    // With the lock flags and counts cleared, a later flushDecal returns at once instead of
    // unlocking a deleted buffer.
    queuedVertices = queuedTriangles = decalVertices = 0;
    rnd_release_object(decalDepth);
    for (TargetPair* pair : {&shadowSaved, &textureSaved, &decalSaved}) {
        rnd_release_object(pair->target);
        rnd_release_object(pair->depth);
    }
    targetSwitched = false;
    shadowRendering = false;
    delete[] sphere;
    sphere = nullptr;
    paintShaders[0] = paintShaders[1] = paintShaders[2] = 0;
    font = {};
    // The process never leaves the normal priority class, so nothing is put
    // back here.
    if (d3dDevice != nullptr) {
        // The global may have moved on to another device, so it is cleared only if it still names
        // this one.
        if (rnd_device == d3dDevice) {
            rnd_device = nullptr;
        }
        for (std::uint32_t stage = 0; stage < 8; ++stage) {
            // A bound texture is still referenced by the device, so the stages are emptied before
            // the release.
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

// Shows the error text, then releases everything and destroys the window. d3dDevice is null
// afterwards, so callers must stop using it; failureShown stays set until the next createDevice.
void RenderDriver::reportFailure(HRESULT result) {
    failureShown = true;
    char text[RND_ERROR_TEXT_SIZE];
    d3dx_get_error_string(result, text, RND_ERROR_TEXT_SIZE);
    win32_message_box("Varnok", text);
    releaseAll();
    win32_destroy_window(gameWindow);
}

// Adds a second message naming the copy step. Its releaseAll finds the pointers already cleared by
// reportFailure.
void RenderDriver::reportCopyFailure(HRESULT result) {
    reportFailure(result);
    win32_message_box("Varnok", "CopyRects");
    releaseAll();
    win32_destroy_window(gameWindow);
}

// Both 32-bit formats give 32, and both the 565 and 555 formats give 16. With another format
// requestedBits keeps what the caller asked for.
void RenderDriver::takeBitsOf(D3dFormat format) {
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        requestedBits = 32;
    } else if (format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5) {
        requestedBits = 16;
    }
}
