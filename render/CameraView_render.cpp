#include "render/CameraView.h"

#include "render/OcclusionBuffer.h"
#include "render/RenderSystem.h"
#include "render/RenderViewport.h"
#include "render/rnd_statistics.h"
#include "resources/Resource.h"

#include <cmath>

void CameraView::beginFrame(float viewportAspect) {
    for (std::uint32_t& counter : frameCounters) {
        counter = 0;
    }
    setupCamera(viewportAspect);
    rnd_system.setViewMatrix(viewMatrix, &cameraMatrix);
    rnd_system.setFarPlane(farPlane);
    rnd_system.setNearPlane(nearPlane);
    rnd_system.setFieldOfView(aov, aspect);
    RenderDriver* driver = rnd_system.driver();
    if (driver != nullptr) {
        RenderDriverFog driverFog = {static_cast<std::uint8_t>(fog.enable & 0xFFu), fog.start,
                                     fog.end, fog.colour};
        driver->setFog(driverFog);
    }
    aovRadians = aov * 0.017453292f;
    halfCotangent = std::cos(aovRadians * 0.5f) / std::sin(aovRadians * 0.5f);
}

void CameraView::render(RenderViewport* target) {
    RenderDriver* driver = rnd_system.driver();
    RenderDriverHost* host = rnd_system.host();
    if (driver == nullptr || host == nullptr) {
        return;
    }
    visibleObjects = 0;
    visibleStatic = 0;

    loadedSum = 0.0f;
    weightSum = 0.0f;
    if (occlusion != 0 && rnd_occlusion_buffer != nullptr) {
        // In metres, looking along the camera's -z axis.
        Vector3 camera = position();
        rnd_occlusion_buffer->reset(camera.x * 0.1f, camera.z * 0.1f, -cameraMatrix.m[2][0],
                                    -cameraMatrix.m[2][2], aov * 0.008726646f, 1);
    }

    // The share of the seen objects' weight that is loaded becomes the
    // camera's reached detail.
    float loaded = weightSum > 0.0f ? loadedSum / weightSum : loadedSum;
    Resource* cameraRecord = camera.getResource();
    if (cameraRecord != nullptr) {
        cameraRecord->detail = loaded;
    }

    // A view clears only while both it and its viewport may.
    std::uint32_t clear = clearFlags & (target != nullptr ? target->flags : 0u);
    driver->beginBackground();
    if (drawLists[0].first(0) == nullptr) {
        host->clear(clear);
    }
    driver->endBackground();

    rnd_system.drawOneFrameDecals();

    // Particles, then texts, blended.
    driver->enableAlphaBlend();
    driver->disableAlphaBlend();
    driver->enableAlphaBlend();
    driver->disableAlphaBlend();

    rnd_count(rnd_statistics.visibleObjects, visibleObjects);
    rnd_count(rnd_statistics.visibleStatic, visibleStatic);
}
