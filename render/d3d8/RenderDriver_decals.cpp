// Decals: baked for good into a model's base texture (each triangle drawn in
// the texture's own space with the decal projected onto it, and a border
// beyond each edge so filtering at seams finds decal colour), or projected
// onto a model for one frame.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DSurface8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_fvf.h"
#include "host/d3dx/d3dx_matrix.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/MaterialState.h"
#include "render/d3d8/VertexBuffer.h"
#include "render/d3d8/rnd_device_objects.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Positions carry their own RHW, so the device skips transform and lighting and takes x and y as
// pixels of the render target. The field order must match RenderScreenVertex, whose size is given
// as the stream stride.
constexpr std::uint32_t RND_SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Must not exceed the vertex count screenBuffer1 is created with, since decalTriangle fills the
// locked buffer up to this limit.
constexpr int RND_SCREEN_VERTICES = 1024;
// Less than the border depth, so under the LESS test a border drawn later cannot cover a texel
// that a triangle has already coloured.
constexpr float RND_DECAL_DEPTH = 0.5f;
// Borders lie behind the triangles, pushed this many pixels outwards.
constexpr float RND_BORDER_DEPTH = 0.7f;
// Wider than a pixel's diagonal of about 1.41, so the band beyond an edge reaches a neighbouring
// texel centre even where the edge is slanted.
constexpr float RND_BORDER_WIDTH = 1.5f;
// The same on all vertices, which makes the device interpolate the decal coordinates linearly,
// without perspective correction.
constexpr float RND_DECAL_RHW = 2.0f;

// Uses floor rather than truncation so that negative coordinates wrap as a repeating texture does:
// -0.25 gives 0.75 and 1.25 gives 0.25. Whole numbers give 0.
float fraction(float value) {
    return value - std::floor(value);
}

// A corner of a triangle in the target's texture space with its decal
// coordinates.
struct DecalCorner {
    // Pixels of the target level, already shifted by half a pixel.
    float x, y;
    // From 0 to 1 inside the decal; values beyond that are kept and clamped by the sampler.
    float u, v;
};

} // namespace

// Picks a depth surface at least as large as the target: first the shared depthSurface, then
// decalDepth, enlarged if needed, and last the one saved with the frame's target. Returns null if
// none fits. The caller borrows the result and must not release it.
Direct3DSurface8* RenderDriver::decalDepthFor(std::uint32_t width, std::uint32_t height,
                                              Direct3DSurface8* saved) {
    auto fits = [width, height](Direct3DSurface8* s) {
        return s != nullptr && s->width() >= width && s->height() >= height;
    };
    if (fits(depthSurface)) {
        return depthSurface;
    }
    if (!fits(decalDepth)) {
        std::uint32_t w = width;
        std::uint32_t h = height;
        // Grows to the larger of the old and new size on each axis, so alternating targets do not
        // force a new surface every time. With 512x64 held and 64x512 asked for, 512x512 is made.
        if (decalDepth != nullptr) {
            w = decalDepth->width() > w ? decalDepth->width() : w;
            h = decalDepth->height() > h ? decalDepth->height() : h;
        }
        // Created into a separate pointer, so a failed creation leaves the old decalDepth in place
        // for smaller targets.
        Direct3DSurface8* made = nullptr;
        if (!d3d_failed(d3dDevice->createDepthStencilSurface(w, h, D3DFMT_D24X8,
                                                             D3DMULTISAMPLE_NONE, &made))) {
            rnd_release_object(decalDepth);
            decalDepth = made;
        }
    }
    // Tested again because the creation above may have failed, and the old surface is then still
    // too small.
    if (fits(decalDepth)) {
        return decalDepth;
    }
    return fits(saved) ? saved : nullptr;
}

// Draws the triangles collected so far and ends the lock. It runs when the buffer is full and once
// at the end of a bake; without a lock there is nothing to draw and it returns.
void RenderDriver::flushDecal() {
    if (!decalLocked) {
        return;
    }
    // The buffer must be unlocked before the device may draw from it.
    screenBuffer1->unlock();
    decalLocked = false;
    decalData = nullptr;
    if (decalVertices >= 3) {
        d3dDevice->drawPrimitive(D3DPT_TRIANGLELIST, 0,
                                 static_cast<std::uint32_t>(decalVertices / 3));
    }
    decalVertices = 0;
}

// Appends one triangle to the locked screen buffer, locking it on first use and drawing it when
// full. Device states and the render target must already be set, because a full buffer is drawn
// from here.
void RenderDriver::decalTriangle(const RenderScreenVertex& a, const RenderScreenVertex& b,
                                 const RenderScreenVertex& c) {
    // After 341 triangles 1023 vertices are in use, and 1023 + 3 exceeds 1024, so the batch is
    // drawn first.
    if (decalVertices + 3 > RND_SCREEN_VERTICES) {
        flushDecal();
    }
    if (!decalLocked) {
        void* data = nullptr;
        // DISCARD hands out fresh memory, so vertices the device is still reading from the last
        // batch are not overwritten. If the lock fails this triangle is dropped and the next call
        // tries again.
        if (!screenBuffer1->lock(0, 0, &data, D3DLOCK_DISCARD)) {
            return;
        }
        decalLocked = true;
        decalData = static_cast<RenderScreenVertex*>(data);
        decalVertices = 0;
    }
    decalData[decalVertices++] = a;
    decalData[decalVertices++] = b;
    decalData[decalVertices++] = c;
}

// Reads the batch's vertices back and draws its triangles with their base texture coordinates as
// pixel positions, into level 0 of the base texture. Other batches that use the same texture
// therefore show the decal too. The sign of facing chooses which winding in decal space is drawn.
void RenderDriver::renderDecalIntoTexture(DrawBatch* batch, DeviceTexture* decal,
                                          const Matrix4& projection, float facing,
                                          std::uint32_t colour) {
    std::fputs("RenderDecalIntoTexture\n", stdout);
    std::fflush(stdout);
    // These tests and the surface lookup come before any state change, so an early return leaves
    // the device as it was.
    if (d3dDevice == nullptr || batch == nullptr || batch->material == nullptr ||
        batch->vertices == nullptr || batch->vertices->d3dBuffer == nullptr ||
        screenBuffer1 == nullptr) {
        return;
    }
    DeviceTexture* target = batch->material->textures[RND_SLOT_BASE];
    if (target == nullptr || target->d3dTexture == nullptr) {
        return;
    }
    Direct3DSurface8* level = nullptr;
    if (d3d_failed(target->d3dTexture->getSurfaceLevel(0, &level))) {
        return;
    }
    const float w = static_cast<float>(level->width());
    const float h = static_cast<float>(level->height());

    saveTarget(decalSaved);
    // A depth surface at least the target's size: a smaller one would be
    // refused, and the decal drawn into the frame instead.
    Direct3DSurface8* depth = decalDepthFor(level->width(), level->height(), decalSaved.depth);
    // decalSaved must be filled before this call, since restoreTarget puts the frame's target back
    // from it.
    d3dDevice->setRenderTarget(level, depth);
    // Gives up the reference taken by getSurfaceLevel; the device holds its own while the surface
    // is its target. The size has been read by now.
    rnd_release_object(level);
    if (depth != nullptr) {
        // Clears depth to the far value so that both 0.5 and 0.7 pass at first. Colour is left
        // alone because the decal is blended over the existing texture.
        d3dDevice->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    // Strictly less, so where two borders overlap at the same depth the second is rejected and the
    // texel is not blended twice.
    d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    d3dDevice->setRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3dDevice->setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3dDevice->setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    fogOff();
    // The colour reaches the pixels through the texture factor, which multiplies both the decal's
    // colour and its alpha below.
    d3dDevice->setRenderState(D3DRS_TEXTUREFACTOR, colour);
    // The winding in texture space says nothing about which way the surface faces, as mapped
    // triangles may be mirrored. Facing is tested in decal space further down instead.
    d3dDevice->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Parts of a triangle beyond the decal's square take its edge texels instead of repeating the
    // decal.
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    d3dDevice->setTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d3dDevice->setTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d3dDevice->setTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    d3dDevice->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    d3dDevice->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d3dDevice->setVertexShader(RND_SCREEN_FVF);
    d3dDevice->setStreamSource(0, screenBuffer1->d3dBuffer, sizeof(RenderScreenVertex));
    d3dDevice->setTexture(0, decal != nullptr ? decal->d3dTexture : nullptr);

    // The batch's corners: positions (object space) and base coordinates.
    VertexBuffer* vertices = batch->vertices;
    const D3dFvfLayout layout = d3d_fvf_layout(vertices->fvf);
    // uvAt becomes the byte offset of the base coordinates within a vertex, or -1 when the format
    // lacks that set. In that case nothing is drawn, but the states are still put back at the end.
    const int set = batch->material->baseCoordinates;
    const std::int32_t uvAt =
        set >= 0 && static_cast<std::uint32_t>(set) < layout.textureSets ? layout.texture[set] : -1;
    void* vertexData = nullptr;
    void* indexData = nullptr;
    const bool indexed = batch->indices != nullptr && batch->indices->d3dBuffer != nullptr;
    bool read = uvAt >= 0 && vertices->lock(0, 0, &vertexData, D3DLOCK_READONLY);
    // If the index lock fails the vertex lock must be undone here, because the unlocks at the end
    // run only when both succeeded.
    if (read && indexed && !batch->indices->lock(0, 0, &indexData, D3DLOCK_READONLY)) {
        vertices->unlock();
        read = false;
    }
    if (read) {
        const auto* bytes = static_cast<const std::uint8_t*>(vertexData);
        const auto* indices = static_cast<const std::uint16_t*>(indexData);
        const auto stride = static_cast<std::size_t>(vertices->stride);
        const D3dMatrix p = rnd_d3d_matrix(projection);
        // Turns one vertex into a DecalCorner, or returns false if the index lies outside the
        // vertex buffer, which includes the -1 passed for an index past the end of the index
        // buffer.
        auto corner = [&](int index, DecalCorner* out) {
            if (index < 0 || index >= vertices->vertexCount) {
                return false;
            }
            float position[3];
            float uv[2];
            // The position is read as three floats at the start of the vertex; memcpy puts no
            // alignment demand on the buffer.
            std::memcpy(position, bytes + static_cast<std::size_t>(index) * stride, 12);
            std::memcpy(uv, bytes + static_cast<std::size_t>(index) * stride + uvAt, 8);
            // Pixel centres lie on whole coordinates in Direct3D 8 but texel centres on halves,
            // hence the 0.5. On a 256 wide texture u = 0.25 gives 64 - 0.5 = 63.5.
            out->x = fraction(uv[0]) * w - 0.5f;
            out->y = fraction(uv[1]) * h - 0.5f;
            // Row vector times matrix, with the translation in row 3. There is no divide by w, so
            // the projection has to be affine.
            out->u = position[0] * p.m[0][0] + position[1] * p.m[1][0] + position[2] * p.m[2][0] +
                     p.m[3][0];
            out->v = position[0] * p.m[0][1] + position[1] * p.m[1][1] + position[2] * p.m[2][1] +
                     p.m[3][1];
            return true;
        };
        // Position and decal coordinates are given apart, so the outer corners of a border can
        // repeat the coordinates of the edge and carry its colour outwards.
        auto screen = [colour](const DecalCorner& c, float x, float y, float z) {
            return RenderScreenVertex{x, y, z, RND_DECAL_RHW, colour, c.u, c.v};
        };
        const int indexCount = indexed ? batch->indices->indexCount : 0;
        for (int t = 0; t < batch->triangleCount; ++t) {
            DecalCorner c[3];
            bool whole = true;
            for (int k = 0; k < 3 && whole; ++k) {
                int n = batch->startIndex + 3 * t + k;
                // With startIndex 6, triangle 2 and corner 1, n is 6 + 6 + 1 = 13, and baseVertex
                // is added to the index found there. Without indices the vertices run on from
                // baseVertex and startIndex plays no part.
                int index = indexed ? (n < indexCount ? indices[n] + batch->baseVertex : -1)
                                    : batch->baseVertex + 3 * t + k;
                whole = corner(index, &c[k]);
            }
            if (!whole) {
                continue;
            }
            // Outside [0, 1] on one side, or facing away: nothing drawn.
            bool allBelowU = c[0].u < 0 && c[1].u < 0 && c[2].u < 0;
            bool allBelowV = c[0].v < 0 && c[1].v < 0 && c[2].v < 0;
            bool allAboveU = c[0].u > 1 && c[1].u > 1 && c[2].u > 1;
            bool allAboveV = c[0].v > 1 && c[1].v > 1 && c[2].v > 1;
            // Twice the signed area in decal space. Corners (0,0), (1,0), (0,1) give 1, which is
            // kept for a positive facing and dropped for a negative one. A triangle edge-on to the
            // projection gives 0 and is dropped either way.
            float area =
                (c[1].u - c[0].u) * (c[2].v - c[0].v) - (c[1].v - c[0].v) * (c[2].u - c[0].u);
            if (allBelowU || allBelowV || allAboveU || allAboveV || area * facing <= 0.0f) {
                continue;
            }
            decalTriangle(screen(c[0], c[0].x, c[0].y, RND_DECAL_DEPTH),
                          screen(c[1], c[1].x, c[1].y, RND_DECAL_DEPTH),
                          screen(c[2], c[2].x, c[2].y, RND_DECAL_DEPTH));
            // A border quad beyond each edge, away from the third corner.
            for (int e = 0; e < 3; ++e) {
                const DecalCorner& a = c[e];
                const DecalCorner& b = c[(e + 1) % 3];
                const DecalCorner& o = c[(e + 2) % 3];
                // The edge turned by a quarter, which may point to either side. For a = (0,0) and
                // b = (10,0) it is (0,10).
                float nx = a.y - b.y;
                float ny = b.x - a.x;
                float length = std::sqrt(nx * nx + ny * ny);
                // Two corners share a texture position, so the edge has no direction and the
                // scaling below would divide by zero.
                if (length <= 0.0f) {
                    continue;
                }
                // A positive dot product means the normal points at the third corner. With that
                // corner at (0,5) it is 50, so (0,10) becomes (0,-10), which the scaling then
                // shortens to (0,-1.5).
                if (nx * (o.x - a.x) + ny * (o.y - a.y) > 0.0f) {
                    nx = -nx;
                    ny = -ny;
                }
                nx *= RND_BORDER_WIDTH / length;
                ny *= RND_BORDER_WIDTH / length;
                RenderScreenVertex a0 = screen(a, a.x, a.y, RND_BORDER_DEPTH);
                RenderScreenVertex b0 = screen(b, b.x, b.y, RND_BORDER_DEPTH);
                RenderScreenVertex a1 = screen(a, a.x + nx, a.y + ny, RND_BORDER_DEPTH);
                RenderScreenVertex b1 = screen(b, b.x + nx, b.y + ny, RND_BORDER_DEPTH);
                // The quad is split along the diagonal a0 to b1. Winding does not matter because
                // culling is off.
                decalTriangle(a0, b0, b1);
                decalTriangle(a0, b1, a1);
            }
        }
        if (indexed) {
            batch->indices->unlock();
        }
        vertices->unlock();
    }
    // Must come before restoreTarget, or the last batch would be drawn into the frame instead of
    // the texture.
    flushDecal();

    restoreTarget(decalSaved);
    d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Returns to the culling mode the driver keeps in cullState, the one setCreationStates applies
    // to a new device.
    d3dDevice->setRenderState(D3DRS_CULLMODE, cullState);
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    fogBack();
    restoreBlendState();
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// Draws the batch's own geometry again with the decal as its texture, letting the device derive
// the texture coordinates from each vertex position. The batch's vertices need no decal
// coordinates and no texture is changed. The unnamed int is ignored.
void RenderDriver::drawSubsetProjected(DrawBatch* batch, DeviceTexture* decal,
                                       const Matrix4& projection, int, std::uint32_t colour) {
    if (d3dDevice == nullptr || batch == nullptr) {
        return;
    }
    d3dDevice->setRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3dDevice->setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3dDevice->setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The same geometry lands on the same depth as the model drawn before, so equal depths must
    // pass.
    d3dDevice->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d3dDevice->setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d3dDevice->setRenderState(D3DRS_ZWRITEENABLE, 0);
    d3dDevice->setRenderState(D3DRS_ZENABLE, 1);
    d3dDevice->setRenderState(D3DRS_TEXTUREFACTOR, colour);
    // Camera space back to the model's, then into the decal's coordinates.
    D3dMatrix w = rnd_d3d_matrix(world);
    D3dMatrix v = rnd_d3d_matrix(view);
    D3dMatrix worldView;
    // With row vectors the world matrix comes first. The inverse of this product leads from camera
    // space to object space, where projection expects its input.
    d3dx_matrix_multiply(&worldView, &w, &v);
    D3dMatrix inverse;
    D3dMatrix transform = rnd_d3d_matrix(projection);
    // A world and view product that cannot be inverted gives null, and the projection is then used
    // unchanged.
    if (d3dx_matrix_inverse(&inverse, nullptr, &worldView) != nullptr) {
        // Copied because transform is also the output of the multiplication.
        D3dMatrix p = transform;
        d3dx_matrix_multiply(&transform, &inverse, &p);
    }
    d3dDevice->setTexture(0, decal != nullptr ? decal->d3dTexture : nullptr);
    d3dDevice->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // Takes the first argument alone, so the alpha of colour has no effect here, unlike in the
    // baked decal.
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Feeds the camera-space position into the texture matrix in place of stored coordinates;
    // COUNT2 below passes on the first two results as u and v.
    d3dDevice->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    d3dDevice->setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    d3dDevice->setTransform(D3DTS_TEXTURE0, &transform);
    // The whole batch is drawn, including parts outside the decal. These take its edge texels, so
    // the decal's rim has to be transparent for it to end there.
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    const MaterialState* m = batch->material;
    const bool masked = m != nullptr && (m->flags & RND_TECH_SECOND_BY_ALPHA) != 0;
    if (masked) {
        // Not where the second texture is opaque.
        DeviceTexture* second = m->textures[RND_SLOT_SECOND];
        d3dDevice->setTexture(1, second != nullptr ? second->d3dTexture : nullptr);
        d3dDevice->setTextureStageState(1, D3DTSS_TEXCOORDINDEX,
                                        static_cast<std::uint32_t>(m->secondCoordinates));
        // Stage 1 passes the colour of stage 0 through and changes only alpha, multiplying it by
        // one minus the second texture's alpha. A decal alpha of 0.8 under a second alpha of 0.25
        // gives 0.8 * 0.75 = 0.6; under 1 it gives 0.
        d3dDevice->setTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        d3dDevice->setTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        d3dDevice->setTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d3dDevice->setTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
        d3dDevice->setTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    drawGeometry(*batch);
    if (masked) {
        // Switches the second stage off again so that later draws with one texture are not masked
        // by it.
        d3dDevice->setTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d3dDevice->setTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d3dDevice->setTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d3dDevice->setTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    }
    d3dDevice->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // Without this and the next line, later draws would still take their texture coordinates from
    // the camera-space position.
    d3dDevice->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d3dDevice->setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d3dDevice->setTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    restoreBlendState();
}
