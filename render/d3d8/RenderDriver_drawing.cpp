// The drawing services of the driver that are not built yet (render states,
// material passes, blending, text, shadows and decals): each answers 0, null
// or nothing, and none touches the device, so callers may use every slot
// already.
#include "render/d3d8/RenderDriver.h"

void RenderDriver::beginBackground() {}

void RenderDriver::endBackground() {}

void RenderDriver::enableAlphaBlend() {}

void RenderDriver::disableAlphaBlend() {}

// Both factors are dropped, so a call from setCreationStates leaves the device's blend factors as
// they were.
void RenderDriver::setBlendFactors(std::uint32_t, std::uint32_t) {}

void RenderDriver::disableDepthTest() {}

void RenderDriver::enableDepthTest() {}

void RenderDriver::setTextureFactor(std::uint32_t) {}

void RenderDriver::setFog(const RenderDriverFog&) {}

// The structure is not written to, so a caller that reads it afterwards must have filled it
// beforehand.
void RenderDriver::getFog(RenderDriverFog*) {}

void RenderDriver::setupShadowProjection(DeviceTexture*, float, float, float, float, float, float,
                                         float) {}

// Callers have to accept null as meaning no shadow map.
DeviceTexture* RenderDriver::getShadowTexture() {
    return nullptr;
}

// The size is ignored and nothing is added to madeShadows, so releaseAll has nothing to free on
// its account.
DeviceTexture* RenderDriver::createShadowTexture(int) {
    return nullptr;
}

void RenderDriver::drawSubset(DrawBatch*) {}

void RenderDriver::beginMaterialPass(int, DrawBatch*) {}

void RenderDriver::endMaterialPass(int, DrawBatch*) {}

// With 0 passes, a loop that brackets its drawing with beginMaterialPass and endMaterialPass runs
// no times.
int RenderDriver::materialPassCount(DrawBatch*) {
    return 0;
}

void RenderDriver::drawSkinnedSubset(DrawBatch*) {}

void RenderDriver::drawBlended3(DrawBatch*, const Matrix4&, const Matrix4&, const Matrix4&) {}

void RenderDriver::drawBlended2(DrawBatch*, const Matrix4&, const Matrix4&) {}

void RenderDriver::setBlendMatrices3(DrawBatch*, const Matrix4&, const Matrix4&, const Matrix4&) {}

void RenderDriver::setBlendMatrices2(DrawBatch*, const Matrix4&, const Matrix4&) {}

void RenderDriver::resetBlending() {}

// A caller that splits a skeleton by this number must check for 0 before dividing.
int RenderDriver::bonesPerBatch() {
    return 0;
}

// Neither texture is touched, and the answer is the same for null arguments.
int RenderDriver::renderIntoTexture(DeviceTexture*, DeviceTexture*) {
    return 0;
}

void RenderDriver::drawTextNormalised(const char*, float, float, std::uint32_t, float) {}

void RenderDriver::drawText(const char*, float, float, std::uint32_t, float) {}

void RenderDriver::setFont(DrawBatch*) {}

void RenderDriver::setSpriteTexture(void*) {}

// Text placed by its width is treated as having none, so centred and right-aligned text would
// start at the anchor itself.
float RenderDriver::textWidth(const char*, float) {
    return 0.0f;
}

void RenderDriver::setTextAlign(int) {}

// The text calls above queue no vertices, so there is nothing to send.
void RenderDriver::flushText() {}

void RenderDriver::drawSprite(DeviceTexture*, float, float, float, float, float, float,
                              std::uint32_t) {}

void RenderDriver::drawDebugSphere(float, std::uint32_t) {}

void RenderDriver::drawDebugLine(float, float, float, float, float, float, std::uint32_t) {}

void RenderDriver::drawShadowCaster(DrawBatch*, float, float, float, int) {}

void RenderDriver::beginShadowRender() {}

void RenderDriver::endShadowRender() {}

void RenderDriver::renderDecalIntoTexture(DrawBatch*, DeviceTexture*, const Matrix4&, int,
                                          std::uint32_t) {}

void RenderDriver::drawSubsetProjected(DrawBatch*, DeviceTexture*, const Matrix4&, int,
                                       std::uint32_t) {}

// The particle data is not read, so the pointer may be null.
void RenderDriver::drawParticles(const void*, int, int, float, float, int, float) {}

void RenderDriver::restoreBlendState() {}
