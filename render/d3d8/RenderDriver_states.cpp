// The render states of the frame: blending and depth, the texture factor and
// fog, the sky pass, and the beginning and end of the scene. Each operation
// keeps the driver's mirror of the state it changes.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "render/d3d8/VertexBuffer.h"
#include "render/d3d8/rnd_device_objects.h"

#include <cstring>

namespace {

// Render states take 32-bit integers, and the fog distances are expected as the float's raw bits,
// not as a converted number: 1.0 must arrive as 0x3F800000. Copying the bytes avoids reading a
// float through an integer pointer.
std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

void RenderDriver::enableAlphaBlend() {
    if (d3dDevice == nullptr) {
        return;
    }
    // Blended surfaces are still tested against the depth buffer but don't write to it, so they
    // can't hide what is drawn behind them later.
    d3dDevice->setRenderState(D3DRS_ZWRITEENABLE, 0);
    d3dDevice->setRenderState(D3DRS_ALPHABLENDENABLE, 1);
    blending = true;
    setBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (dither != 0) {
        d3dDevice->setRenderState(D3DRS_DITHERENABLE, 0);
    }
}

void RenderDriver::disableAlphaBlend() {
    if (d3dDevice == nullptr) {
        return;
    }
    // Queued text is drawn while blending is still on.
    flushText();
    d3dDevice->setRenderState(D3DRS_ALPHABLENDENABLE, 0);
    blending = false;
    // Opaque drawing needs depth writes again. The blend factors are left alone, since they have
    // no effect with blending off.
    d3dDevice->setRenderState(D3DRS_ZWRITEENABLE, 1);
    if (dither != 0) {
        d3dDevice->setRenderState(D3DRS_DITHERENABLE, 1);
    }
}

// The factors are remembered even without a device. restoreBlendState and restoreScreenStates send
// them again after a pass that changed the device directly.
void RenderDriver::setBlendFactors(std::uint32_t source, std::uint32_t destination) {
    sourceFactor = source;
    destinationFactor = destination;
    if (d3dDevice != nullptr) {
        d3dDevice->setRenderState(D3DRS_SRCBLEND, source);
        d3dDevice->setRenderState(D3DRS_DESTBLEND, destination);
    }
}

// Brings the device back in line with the mirror. The factors are skipped while blending is off,
// as they would not be used.
void RenderDriver::restoreBlendState() {
    if (d3dDevice == nullptr) {
        return;
    }
    d3dDevice->setRenderState(D3DRS_ALPHABLENDENABLE, blending ? 1 : 0);
    if (blending) {
        d3dDevice->setRenderState(D3DRS_SRCBLEND, sourceFactor);
        d3dDevice->setRenderState(D3DRS_DESTBLEND, destinationFactor);
    }
}

// Lets each pixel pass and leaves the depth buffer unchanged. D3DRS_ZENABLE is not touched,
// because the target switches control that state.
void RenderDriver::disableDepthTest() {
    if (d3dDevice != nullptr) {
        d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        d3dDevice->setRenderState(D3DRS_ZWRITEENABLE, 0);
    }
}

void RenderDriver::enableDepthTest() {
    if (d3dDevice != nullptr) {
        d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        // Depth writes come back even if blending is on, so call this before enableAlphaBlend when
        // the blended surfaces must not write depth.
        d3dDevice->setRenderState(D3DRS_ZWRITEENABLE, 1);
    }
}

// Only stores the value; nothing is sent to the device here.
void RenderDriver::setTextureFactor(std::uint32_t colour) {
    factor = colour;
}

// The record is kept so that beginScene can send it again each frame and fogOff and fogBack know
// whether fog is in use.
void RenderDriver::setFog(const RenderDriverFog& record) {
    fogState = record;
    if (d3dDevice != nullptr && record.enable != 0) {
        d3dDevice->setRenderState(D3DRS_FOGSTART, float_bits(record.start));
        d3dDevice->setRenderState(D3DRS_FOGEND, float_bits(record.end));
        d3dDevice->setRenderState(D3DRS_FOGCOLOR, record.colour);
        d3dDevice->setRenderState(D3DRS_FOGENABLE, 1);
    }
}

void RenderDriver::getFog(RenderDriverFog* out) {
    if (out != nullptr) {
        *out = fogState;
    }
}

// Suspends fog on the device without changing fogState, so that fogBack can tell whether to turn
// it on again. Neither tests the device, which the callers have to do.
void RenderDriver::fogOff() {
    if (fogState.enable != 0) {
        d3dDevice->setRenderState(D3DRS_FOGENABLE, 0);
    }
}

void RenderDriver::fogBack() {
    if (fogState.enable != 0) {
        d3dDevice->setRenderState(D3DRS_FOGENABLE, 1);
    }
}

// Sets up the sky pass; the background is drawn next and endBackground must follow, since view,
// lighting, depth test and stage 0 all stay changed until then.
void RenderDriver::beginBackground() {
    if (d3dDevice == nullptr) {
        return;
    }
    // The view keeps the camera's rotation alone.
    Matrix4 rotation = *getInverseViewMatrix();
    // With the camera's position removed, the sky stays centred on the viewer and never comes
    // nearer.
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    rotation.m[3][3] = 1.0f;
    Matrix4 sky;
    sky.setInverse(rotation);
    // The sky sits at the far limit, so it has to pass whatever the depth buffer holds.
    d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d3dDevice->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d3dDevice->setRenderState(D3DRS_LIGHTING, 0);
    D3dMatrix matrix = rnd_d3d_matrix(sky);
    d3dDevice->setTransform(D3DTS_VIEW, &matrix);
    // Everything lands at the far depth.
    if (applyViewport(RND_FAR_DEPTH, RND_FAR_DEPTH)) {
        fogOff();
    }
}

void RenderDriver::endBackground() {
    if (d3dDevice == nullptr) {
        return;
    }
    // The normal depth range comes back first; otherwise later geometry would also land at the far
    // depth.
    if (!applyViewport(0.0f, 1.0f)) {
        return;
    }
    // beginBackground changed the view on the device alone, so the stored camera view can simply
    // be sent again.
    D3dMatrix matrix = rnd_d3d_matrix(view);
    d3dDevice->setTransform(D3DTS_VIEW, &matrix);
    d3dDevice->setRenderState(D3DRS_LIGHTING, 1);
    d3dDevice->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    fogBack();
}

// Puts the device and the mirrors into the same known state at the start of each frame, so
// settings left over from the frame before don't leak in. Only culling, dithering and fog follow
// stored settings.
void RenderDriver::beginScene() {
    if (d3dDevice == nullptr) {
        return;
    }
    d3dDevice->beginScene();
    // Text queued outside a scene is dropped with its lock.
    if (textLocked) {
        screenBuffer0->unlock();
        textLocked = false;
        textVertices = nullptr;
    }
    queuedVertices = 0;
    queuedTriangles = 0;
    d3dDevice->setRenderState(D3DRS_CULLMODE, cullState);
    if (dither != 0) {
        d3dDevice->setRenderState(D3DRS_DITHERENABLE, 1);
    }
    d3dDevice->setRenderState(D3DRS_ZWRITEENABLE, 1);
    // Starting values for the mirror; blending is off just below, and enableAlphaBlend sets its
    // own pair.
    setBlendFactors(D3DBLEND_ONE, D3DBLEND_ONE);
    d3dDevice->setRenderState(D3DRS_ALPHABLENDENABLE, 0);
    blending = false;
    d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    if (fogState.enable != 0) {
        d3dDevice->setRenderState(D3DRS_FOGSTART, float_bits(fogState.start));
        d3dDevice->setRenderState(D3DRS_FOGEND, float_bits(fogState.end));
        d3dDevice->setRenderState(D3DRS_FOGCOLOR, fogState.colour);
        d3dDevice->setRenderState(D3DRS_FOGENABLE, 1);
    }
}

void RenderDriver::endScene() {
    if (d3dDevice == nullptr) {
        return;
    }
    if (queuedVertices > 0) {
        // Queued text is drawn blended.
        enableAlphaBlend();
        // The drawing happens inside this call, which flushes the queue before it turns blending
        // off.
        disableAlphaBlend();
    }
    // A null target puts back the frame's own target, so a switch into a texture can't outlast the
    // scene.
    if (targetSwitched) {
        renderIntoTexture(nullptr, nullptr);
    }
    if (textLocked) {
        screenBuffer0->unlock();
        textLocked = false;
        textVertices = nullptr;
    }
    d3dDevice->endScene();
}
