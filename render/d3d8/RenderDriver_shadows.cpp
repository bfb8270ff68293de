// Shadow maps: white silhouettes of casters seen from a directional light,
// drawn into a render-target texture and projected onto receivers by the
// shadow receiver shader.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3dx/d3dx_matrix.h"
#include "host/win32/win32_message_box.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/rnd_device_objects.h"

#include <cmath>

namespace {

// Below this the shadow has no extent, and a direction no horizontal part.
constexpr float RND_NO_EXTENT = 0.0001f;
constexpr float RND_NO_DIRECTION = 0.00001f;
// Casters are drawn in the factor's white.
constexpr std::uint32_t RND_SHADOW_WHITE = 0x00FFFFFFu;
// The depth range of the shadow view about the light's position.
constexpr float RND_SHADOW_DEPTH = 100.0f;

// A zero vector is left as it is, which avoids a division by zero.
void normalise(float* v) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

Matrix4 identity() {
    Matrix4 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

// Direct3D multiplies row vectors from the left, so the result applies a first and b second.
Matrix4 product(const Matrix4& a, const Matrix4& b) {
    D3dMatrix x = rnd_d3d_matrix(a);
    D3dMatrix y = rnd_d3d_matrix(b);
    D3dMatrix out;
    d3dx_matrix_multiply(&out, &x, &y);
    return rnd_matrix4(out);
}

} // namespace

// Returns null without a device or with a size below 1. After a failed creation it still returns a
// record, one whose d3dTexture is null, so users have to test that pointer as well.
DeviceTexture* RenderDriver::createShadowTexture(int size) {
    if (d3dDevice == nullptr || size <= 0) {
        return nullptr;
    }
    Direct3DTexture8* texture = nullptr;
    // One mip level, and the default pool because Direct3D allows render targets in no other. Such
    // a texture has to be released before the device can be reset.
    HRESULT result = d3dDevice->createTexture(
        static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size), 1,
        D3DUSAGE_RENDERTARGET, textureFormats[RND_FORMAT_RENDER_TARGET], D3DPOOL_DEFAULT, &texture);
    auto* record =
        new DeviceTexture(d3d_failed(result) ? nullptr : texture, RND_FORMAT_RENDER_TARGET);
    if (d3d_failed(result)) {
        reportFailure(result);
        win32_message_box("Varnok", "create shadow texture");
        releaseAll();
        win32_destroy_window(gameWindow);
    }
    // The driver keeps every shadow texture it made (also one without its
    // texture) and frees them all with the device; users only point at them.
    madeShadows.push_back(record);
    return record;
}

DeviceTexture* RenderDriver::getShadowTexture() {
    return shadowTexture;
}

// Takes the light's direction, its position and the half-width of the square it covers. The
// results are the view rotation for drawing casters and the transform that receivers use to look
// up the map.
void RenderDriver::setupShadowProjection(DeviceTexture* texture, float dx, float dy, float dz,
                                         float px, float py, float pz, float extent) {
    shadowTexture = texture;
    shadowExtentValue = extent;
    lightPosition[0] = px;
    lightPosition[1] = py;
    lightPosition[2] = pz;
    // Stops before the divisions by extent below; the matrices of the previous call stay in place.
    if (extent < RND_NO_EXTENT) {
        return;
    }
    // The rotation looking along the direction: z the direction, x level.
    float z[3] = {dx, dy, dz};
    normalise(z);
    // This is the cross product of z and the up axis, so it has no vertical part. For a vertical
    // light it would be zero and leave the rotation without an x axis, hence the fixed (1, 0, 0)
    // instead.
    float x[3] = {-dz, 0.0f, dx};
    if (std::fabs(dx) < RND_NO_DIRECTION && std::fabs(dz) < RND_NO_DIRECTION) {
        x[0] = 1.0f;
        x[2] = 0.0f;
    }
    normalise(x);
    // The cross product of z and x. For a light straight down, (0, -1, 0), x is (1, 0, 0) and y
    // comes out as (0, 0, 1).
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2],
                        z[0] * x[1] - z[1] * x[0]};
    shadowViewMatrix = identity();
    // The axes go into the columns because positions are row vectors. No translation is added, as
    // casters are placed relative to the light already.
    for (int i = 0; i < 3; ++i) {
        shadowViewMatrix.m[i][0] = x[i];
        shadowViewMatrix.m[i][1] = y[i];
        shadowViewMatrix.m[i][2] = z[i];
    }
    // Camera space to shadow-map coordinates 0 to 1 over the square of
    // half-width extent about the light's position.
    Matrix4 placement;
    // Undoing the rotation gives the light's axes in the world; with its position added, the
    // second inverse takes world positions to ones relative to the light.
    placement.setInverse(shadowViewMatrix);
    placement.m[3][0] = px;
    placement.m[3][1] = py;
    placement.m[3][2] = pz;
    Matrix4 placed;
    placed.setInverse(placement);
    Matrix4 scale = identity();
    // With extent 2, x of -2, 0 and 2 becomes 0, 0.5 and 1. The y scale is negative because
    // texture rows run downward, so y of 2 lands at 0.
    scale.m[0][0] = 0.5f / extent;
    scale.m[1][1] = -0.5f / extent;
    scale.m[2][2] = 0.5f / extent;
    scale.m[3][0] = scale.m[3][1] = scale.m[3][2] = 0.5f;
    // Read from left to right: camera to world, world to light, light to texture. It depends on
    // the camera's current view, so it must be worked out again after the camera moves.
    shadowTextureTransform = product(product(*getInverseViewMatrix(), placed), scale);
    // Between beginShadowRender and endShadowRender a new texture becomes the target at once, so
    // several maps can be drawn in one shadow pass.
    if (shadowRendering && d3dDevice != nullptr && texture != nullptr &&
        texture->d3dTexture != nullptr) {
        Direct3DSurface8* surface = nullptr;
        texture->d3dTexture->getSurfaceLevel(0, &surface);
        d3dDevice->setRenderTarget(surface, nullptr);
        // Gives back the reference from getSurfaceLevel; the device holds its own while the
        // surface is the target.
        rnd_release_object(surface);
        D3dMatrix projection = {};
        // Maps x and y from plus or minus extent to plus or minus 1. The third column stays zero,
        // so depth is 0 for all vertices and none is clipped by it.
        projection.m[0][0] = 1.0f / extent;
        projection.m[1][1] = 1.0f / extent;
        projection.m[3][3] = 1.0f;
        d3dDevice->setTransform(D3DTS_PROJECTION, &projection);
    }
}

void RenderDriver::beginShadowRender() {
    if (d3dDevice == nullptr) {
        return;
    }
    shadowRendering = true;
    // Must come before the target is switched, as endShadowRender puts back what is saved here.
    saveTarget(shadowSaved);
    if (shadowTexture != nullptr && shadowTexture->d3dTexture != nullptr) {
        Direct3DSurface8* surface = nullptr;
        shadowTexture->d3dTexture->getSurfaceLevel(0, &surface);
        d3dDevice->setRenderTarget(surface, nullptr);
        rnd_release_object(surface);
        D3dMatrix rotation = rnd_d3d_matrix(shadowViewMatrix);
        d3dDevice->setTransform(D3DTS_VIEW, &rotation);
        if (shadowExtentValue > RND_NO_EXTENT) {
            D3dMatrix projection;
            d3dx_matrix_ortho_rh(&projection, 2.0f * shadowExtentValue, 2.0f * shadowExtentValue,
                                 -RND_SHADOW_DEPTH, RND_SHADOW_DEPTH);
            d3dDevice->setTransform(D3DTS_PROJECTION, &projection);
        }
    }
    // The map is bound without a depth surface, so there is nothing to test against.
    d3dDevice->setRenderState(D3DRS_ZENABLE, 0);
    d3dDevice->setRenderState(D3DRS_LIGHTING, 0);
    d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    d3dDevice->setRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dDevice->setRenderState(D3DRS_TEXTUREFACTOR, RND_SHADOW_WHITE);
    // Stage 0 outputs the texture factor alone, so a caster comes out plain white whatever its
    // texture and vertex colours.
    d3dDevice->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d3dDevice->setRenderState(D3DRS_DITHERENABLE, 0);
}

void RenderDriver::endShadowRender() {
    if (d3dDevice == nullptr) {
        return;
    }
    d3dDevice->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Dithering is kept off while blending is on, so it returns here only if blending is off.
    if (dither != 0 && !blending) {
        d3dDevice->setRenderState(D3DRS_DITHERENABLE, 1);
    }
    restoreBlendState();
    d3dDevice->setRenderState(D3DRS_LIGHTING, 1);
    d3dDevice->setRenderState(D3DRS_ZENABLE, 1);
    d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    restoreTarget(shadowSaved);
    // Setting a render target resets Direct3D's viewport to the whole surface, so the viewport has
    // to follow restoreTarget.
    setViewport(viewportRect);
    if (d3dDevice == nullptr) {
        return;
    }
    // The light's projection and view replaced the camera's on the device, so both are sent again.
    applyProjection();
    D3dMatrix matrix = rnd_d3d_matrix(view);
    d3dDevice->setTransform(D3DTS_VIEW, &matrix);
    shadowRendering = false;
}

// x, y and z are the caster's position relative to the light. The device is left with this world
// matrix, while the driver's own world is unchanged.
void RenderDriver::drawShadowCaster(DrawBatch* batch, float x, float y, float z, int clearFirst) {
    if (d3dDevice == nullptr || batch == nullptr) {
        return;
    }
    if (clearFirst != 0) {
        // Black is the unshadowed background. Pass a nonzero clearFirst for the first caster of a
        // map only, or the silhouettes drawn before are erased.
        d3dDevice->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    }
    // The caster's own rotation at its position relative to the light.
    D3dMatrix placed = rnd_d3d_matrix(world);
    placed.m[3][0] = x;
    placed.m[3][1] = y;
    placed.m[3][2] = z;
    d3dDevice->setTransform(D3DTS_WORLD, &placed);
    d3dDevice->setTexture(0, nullptr);
    drawGeometry(*batch);
}
