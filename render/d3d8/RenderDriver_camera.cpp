// The camera state of the frame: near and far plane, field of view and
// aspect, the projection, view and world matrices; and the lights and the
// ambient colour.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3dx/d3dx_matrix.h"
#include "render/d3d8/rnd_device_objects.h"

#include <cmath>

namespace {

// Beyond the far plane asked for, so that what lies on it is still drawn.
constexpr float RND_FAR_PLANE_MARGIN = 1.05f;
constexpr float RND_PI = 3.1415927f;
constexpr float RND_DETAIL_DEGREES = 0.0027777778f;
// Planes are handed out in metres, the renderer's units being decimetres.
constexpr float RND_METRES = 0.1f;

float dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void RenderDriver::setLight(int index, const D3dLight8* light) {
    if (d3dDevice != nullptr && index >= 0) {
        d3dDevice->setLight(static_cast<std::uint32_t>(index), light);
    }
}

void RenderDriver::enableLight(int index, int on) {
    if (d3dDevice != nullptr && index >= 0) {
        // Just the low byte counts: 0x100 switches the light off.
        d3dDevice->lightEnable(static_cast<std::uint32_t>(index), on & 0xFF);
    }
}

void RenderDriver::setAmbient(std::uint32_t colour) {
    // Kept even without a device; drawDebugSphere borrows the ambient state and restores it from
    // here.
    ambientColour = colour;
    if (d3dDevice != nullptr) {
        d3dDevice->setRenderState(D3DRS_AMBIENT, colour);
    }
}

void RenderDriver::setFarPlane(float distance) {
    // Asking for 1000 stores 1050. The projection changes only at the next setPerspective, but
    // getFrustumPlanes uses the new value at once.
    farPlane = distance * RND_FAR_PLANE_MARGIN;
}

void RenderDriver::setNearPlane(float distance) {
    nearPlane = distance;
}

void RenderDriver::applyProjection() {
    if (d3dDevice != nullptr) {
        D3dMatrix matrix = rnd_d3d_matrix(projection);
        d3dDevice->setTransform(D3DTS_PROJECTION, &matrix);
    }
}

void RenderDriver::setProjectionMatrix(const Matrix4& matrix) {
    // The field of view and aspect are not updated, so getFrustumPlanes goes on using those of the
    // last setPerspective.
    projection = matrix;
    applyProjection();
}

void RenderDriver::setPerspective(float fieldOfView, float aspect) {
    // A zero aspect asks for the viewport's own: 800 by 600 gives about 1.333. The viewport must
    // therefore be set first.
    if (aspect == 0.0f && viewportRect.height != 0) {
        aspect = static_cast<float>(viewportRect.width) / static_cast<float>(viewportRect.height);
    }
    fov = fieldOfView;
    aspectRatio = aspect;
    // Uses the stored planes, so setNearPlane and setFarPlane have to come before this call to
    // count.
    buildPerspective(&projection, fieldOfView, aspect, nearPlane, farPlane);
    applyProjection();
    detailFactor = 1.0f / std::sin(fieldOfView * RND_PI * RND_DETAIL_DEGREES);
}

void RenderDriver::setOrtho2x2(int) {
    D3dMatrix matrix;
    d3dx_matrix_ortho_rh(&matrix, 2.0f, 2.0f, 0.0f, 1.0f);
    projection = rnd_matrix4(matrix);
    applyProjection();
}

void RenderDriver::buildPerspective(Matrix4* out, float fieldOfView, float aspect,
                                    float nearDistance, float farDistance) {
    if (out == nullptr) {
        return;
    }
    D3dMatrix matrix;
    d3dx_matrix_perspective_fov_rh(&matrix, fieldOfView, aspect, nearDistance, farDistance);
    *out = rnd_matrix4(matrix);
}

void RenderDriver::setWorldMatrix(const Matrix4& matrix) {
    // Drawing code needs this copy: particles derive the camera axes from it, and the debug sphere
    // combines it with its scale and then restores it.
    world = matrix;
    if (d3dDevice != nullptr) {
        D3dMatrix d3dMatrix = rnd_d3d_matrix(matrix);
        d3dDevice->setTransform(D3DTS_WORLD, &d3dMatrix);
    }
}

void RenderDriver::setViewMatrix(const Matrix4& matrix, const Matrix4* inverse) {
    view = matrix;
    if (d3dDevice != nullptr) {
        D3dMatrix d3dMatrix = rnd_d3d_matrix(matrix);
        d3dDevice->setTransform(D3DTS_VIEW, &d3dMatrix);
    }
    // A supplied inverse is taken without checking, so it must belong to this view. Without one
    // the stored inverse is marked stale and worked out when first asked for.
    inverseValid = inverse != nullptr;
    if (inverse != nullptr) {
        inverseView = *inverse;
    }
}

float RenderDriver::getLodFactor() {
    return detailFactor;
}

// Fills 24 floats: six planes of a world-space normal and a distance, in the order near, far, then
// four sides.
void RenderDriver::getFrustumPlanes(float* planes) {
    if (planes == nullptr) {
        return;
    }
    const Matrix4& inverse = *getInverseViewMatrix();
    // The rows of the inverse view are the camera's axes and position in the world. The view is
    // right-handed, so z points backwards, out of the near plane.
    const float* x = inverse.m[0];
    const float* y = inverse.m[1];
    const float* z = inverse.m[2];
    const float* p = inverse.m[3];
    auto plane = [planes](int n, float nx, float ny, float nz, float distance) {
        planes[4 * n] = nx;
        planes[4 * n + 1] = ny;
        planes[4 * n + 2] = nz;
        planes[4 * n + 3] = distance;
    };
    // Normals point outwards, so a point in metres is inside when its dot product with the normal
    // is at most the distance. With the camera at the origin and a near plane of 10, the distance
    // is -1.
    plane(0, z[0], z[1], z[2], (dot(z, p) - nearPlane) * RND_METRES);
    // The stored far plane includes the margin, so 1050 at the origin gives 105.
    plane(1, -z[0], -z[1], -z[2], (-dot(z, p) + farPlane) * RND_METRES);
    const float c = std::cos(fov);
    const float s = std::sin(fov);
    const float ca = std::cos(fov / aspectRatio);
    const float sa = std::sin(fov / aspectRatio);
    const float sides[4][3] = {
        {z[0] * c + x[0] * s, z[1] * c + x[1] * s, z[2] * c + x[2] * s},
        {z[0] * c - x[0] * s, z[1] * c - x[1] * s, z[2] * c - x[2] * s},
        {z[0] * ca + y[0] * sa, z[1] * ca + y[1] * sa, z[2] * ca + y[2] * sa},
        {z[0] * ca - y[0] * sa, z[1] * ca - y[1] * sa, z[2] * ca - y[2] * sa},
    };
    for (int n = 0; n < 4; ++n) {
        // The side planes pass through the camera, so their distance is just the position's
        // projection on the normal.
        plane(2 + n, sides[n][0], sides[n][1], sides[n][2], dot(sides[n], p) * RND_METRES);
    }
}

const Matrix4* RenderDriver::getViewMatrix() {
    return &view;
}

const Matrix4* RenderDriver::getInverseViewMatrix() {
    if (!inverseValid) {
        D3dMatrix matrix = rnd_d3d_matrix(view);
        D3dMatrix inverse;
        // A singular view has no inverse: the last one stays.
        if (d3dx_matrix_inverse(&inverse, nullptr, &matrix) != nullptr) {
            inverseView = rnd_matrix4(inverse);
        }
        // Set even when inversion fails, so a singular view is not tried again until setViewMatrix
        // marks the inverse stale.
        inverseValid = true;
    }
    // Points at the driver's own field, whose contents change with later views.
    return &inverseView;
}

const Matrix4* RenderDriver::getProjectionMatrix() {
    return &projection;
}
