/*
 * Passes the render system's calls straight on to one driver, which the constructor gets from the
 * factory pointer and the destructor deletes. Clearing, fog and field of view are translated or
 * filtered on the way. The driver is used without a null test, so the factory has to return one.
 */
#include "render/d3d8/RenderDriverHost.h"

#include "render/RenderFog.h"

namespace {

constexpr std::uint32_t RND_HOST_CLEAR_COLOUR = 0xFF0000FFu;
constexpr float RND_DEGREES_TO_HALF_RADIANS = 0.008726646f;

RenderDriver* make_standard_driver() {
    return new RenderDriver();
}

} // namespace

// Read when a host is constructed, so a replacement must be assigned before that; its result is
// freed with delete and must come from new.
RenderDriver* (*rnd_driver_factory)() = make_standard_driver;

RenderDriverHost::RenderDriverHost() : renderDriver(rnd_driver_factory()) {}

RenderDriverHost::~RenderDriverHost() {
    delete renderDriver;
}

bool RenderDriverHost::createDevice(int width, int height, int bitsPerPixel, bool windowed) {
    return renderDriver->createDevice(width, height, bitsPerPixel, windowed);
}

void RenderDriverHost::release() {
    renderDriver->releaseAll();
}

void RenderDriverHost::beginScene() {
    renderDriver->beginScene();
}

void RenderDriverHost::endSceneAndPresent() {
    renderDriver->endScene();
    renderDriver->present();
}

void RenderDriverHost::clear(std::uint32_t flags) {
    if (flags != 0) {
        // Flags of 3 clear both; 4 has neither bit but still makes the call, with both arguments
        // false.
        renderDriver->clear((flags & 2u) != 0, (flags & 1u) != 0, RND_HOST_CLEAR_COLOUR);
    }
}

void RenderDriverHost::setFog(const RenderFog* fog) {
    // A skipped record leaves the driver's fog as it was. The apply flag is separate from enable,
    // so a record can also carry fog switched off.
    if (fog != nullptr && (fog->flags & RND_FOG_APPLY) != 0) {
        renderDriver->setFog({fog->enable, fog->start, fog->end, fog->colour});
    }
}

const Matrix4* RenderDriverHost::getProjectionMatrix() {
    return renderDriver->getProjectionMatrix();
}

const Matrix4* RenderDriverHost::getViewMatrix() {
    return renderDriver->getViewMatrix();
}

void RenderDriverHost::setViewMatrix(const Matrix4& matrix, const Matrix4* inverse) {
    renderDriver->setViewMatrix(matrix, inverse);
}

void RenderDriverHost::setFarPlane(float distance) {
    renderDriver->setFarPlane(distance);
}

void RenderDriverHost::setNearPlane(float distance) {
    renderDriver->setNearPlane(distance);
}

void RenderDriverHost::setFieldOfView(float degrees, float aspect) {
    // 90 degrees become about 0.7854 radians.
    renderDriver->setPerspective(degrees * RND_DEGREES_TO_HALF_RADIANS, aspect);
}

void RenderDriverHost::setViewport(const RenderRect& rect) {
    renderDriver->setViewport(rect);
}

void RenderDriverHost::getScreenSize(int* width, int* height) {
    renderDriver->getScreenSize(width, height);
}
