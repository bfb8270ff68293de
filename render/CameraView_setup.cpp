/*
 * Turns a placement matrix and a camera type's numbers into the view's state: matrices, scaled
 * ranges, fog, frustum planes and two test volumes. applyCamera fills the members before it calls
 * computeFrustumPlanes, which takes no arguments and reads the camera matrix, angle, aspect and
 * near and far planes from the object. The volumes are kept at a tenth of the camera's units.
 */
#include "render/CameraView.h"

#include "render/RenderSystem.h"
#include "resources/CameraTypeResource.h"

#include <cmath>

namespace {

float dot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The integer part of a stored number; NaN and values beyond 32 bits give 0.
std::uint32_t integer_part(float value) {
    // Written as a negated test so that NaN, which fails both comparisons, also lands here.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) {
        return 0;
    }
    // Goes through the signed type because converting a negative float straight to unsigned is
    // undefined: -1.5 becomes -1, then 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

} // namespace

void CameraView::applyCamera(const Matrix4& placement, const CameraTypeData& type,
                             float viewportAspect) {
    cameraMatrix = placement;
    viewMatrix.setInverse(cameraMatrix);

    // The square root of the cotangent of half the angle of view: a narrower
    // camera sees farther.
    float half = type.aov * 0.008726389f;
    // At 90 degrees s is 1; at 60 it is sqrt(1.732) = 1.316, so a far plane of 1000 becomes 1316.
    // The fog range is scaled alike and keeps its place relative to the far plane.
    float s = std::sqrt(std::cos(half) / std::sin(half));
    aov = type.aov;
    farPlane = type.farPlane * s;
    nearPlane = type.nearPlane;
    fog.enable = integer_part(type.fogEnable);
    fog.start = type.fogStart * s;
    fog.end = type.fogEnd * s;
    fog.colour = type.fogColour;
    occlusion = type.occlusion;
    lodBias = type.lodBias;
    lodAmp = type.lodAmp;

    typeAspect = type.aspect;
    aspect = type.aspect != 0.0f ? type.aspect : viewportAspect;

    // The projection's vertical opening is half the angle of view.
    RenderDriver* driver = rnd_system.driver();
    if (driver != nullptr) {
        driver->buildPerspective(&projection, aov * 0.008726646f, aspect, nearPlane, farPlane);
    }
    inverseProjection.setInverse(projection);

    computeFrustumPlanes();
    frustumVolume.setPlanes(6, planes);
    Vector3 camera = position();
    distanceVolume.setSphere(Vector3{camera.x * 0.1f, camera.y * 0.1f, camera.z * 0.1f},
                             farPlane * 0.15f);
}

// Each plane is an outward unit normal and a distance, and a point q is inside while normal . q <=
// distance. The camera looks along -z, so with the camera at the origin and a near plane of 5, a
// point 20 ahead gives -2 <= -0.5 after the scaling by 0.1.
void CameraView::computeFrustumPlanes() {
    const float* x = cameraMatrix.m[0];
    const float* y = cameraMatrix.m[1];
    const float* z = cameraMatrix.m[2];
    const float* p = cameraMatrix.m[3];
    // A quarter of the angle of view: half of the vertical opening that the projection uses.
    float t = std::tan(aov * 0.0043631946f);
    float h = t * aspect;
    float side = 1.0f / std::sqrt(h * h + 1.0f);
    float vertical = 1.0f / std::sqrt(t * t + 1.0f);

    float zp = dot3(z, p);
    for (int c = 0; c < 3; ++c) {
        planes[0][c] = z[c];
        planes[1][c] = -z[c];
        planes[2][c] = x[c] * side + z[c] * h * side;
        planes[3][c] = -x[c] * side + z[c] * h * side;
        planes[4][c] = z[c] * t * vertical + y[c] * vertical;
        planes[5][c] = z[c] * t * vertical - y[c] * vertical;
    }
    planes[0][3] = (zp - nearPlane) * 0.1f;
    planes[1][3] = (-zp + farPlane) * 0.1f;
    for (int n = 2; n < 6; ++n) {
        planes[n][3] = dot3(planes[n], p) * 0.1f;
    }
}
