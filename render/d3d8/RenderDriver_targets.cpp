// Drawing into textures: the general switch of the render target and the
// saved pairs of target and depth surface it and the shadow and decal
// passes keep.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/rnd_device_objects.h"

void RenderDriver::saveTarget(TargetPair& pair) {
    rnd_release_object(pair.target);
    rnd_release_object(pair.depth);
    d3dDevice->getRenderTarget(&pair.target);
    d3dDevice->getDepthStencilSurface(&pair.depth);
}

void RenderDriver::restoreTarget(TargetPair& pair) {
    if (pair.target != nullptr) {
        d3dDevice->setRenderTarget(pair.target, pair.depth);
    }
    rnd_release_object(pair.target);
    rnd_release_object(pair.depth);
}

int RenderDriver::renderIntoTexture(DeviceTexture* target, DeviceTexture* depth) {
    if (d3dDevice == nullptr) {
        return 0;
    }
    if (target == nullptr) {
        if (targetSwitched) {
            restoreTarget(textureSaved);
            targetSwitched = false;
            d3dDevice->setRenderState(D3DRS_ZENABLE, 1);
        }
        return 1;
    }
    if (target->d3dTexture == nullptr) {
        return 0;
    }
    // The frame's own target is what the first switch finds.
    if (!targetSwitched) {
        saveTarget(textureSaved);
        targetSwitched = true;
    }
    Direct3DSurface8* surface = nullptr;
    Direct3DSurface8* depthSurfaceOfTexture = nullptr;
    target->d3dTexture->getSurfaceLevel(0, &surface);
    if (depth != nullptr && depth->d3dTexture != nullptr) {
        depth->d3dTexture->getSurfaceLevel(0, &depthSurfaceOfTexture);
    }
    HRESULT result = d3dDevice->setRenderTarget(surface, depthSurfaceOfTexture);
    d3dDevice->setRenderState(D3DRS_ZENABLE, depthSurfaceOfTexture != nullptr ? 1 : 0);
    rnd_release_object(surface);
    rnd_release_object(depthSurfaceOfTexture);
    return d3d_failed(result) ? 0 : 1;
}
