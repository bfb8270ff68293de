#pragma once

#include "render/d3d8/RenderDriver.h"

struct RenderFog;

// The render system's handle on the driver: it makes the one RenderDriver and
// deletes it, and forwards the render system's requests, turning its records
// and units into the driver's. Game thread only.
class RenderDriverHost {
public:
    // Makes the driver with rnd_driver_factory.
    RenderDriverHost();
    ~RenderDriverHost();
    RenderDriverHost(const RenderDriverHost&) = delete;
    RenderDriverHost& operator=(const RenderDriverHost&) = delete;

    bool createDevice(int width, int height, int bitsPerPixel, bool windowed);
    // releaseAll.
    void release();
    void beginScene();
    // endScene, then present.
    void endSceneAndPresent();
    // Flags bit 0 (1) clears depth, bit 1 (2) the target, to opaque blue;
    // 0 does nothing.
    void clear(std::uint32_t flags);
    // Applies the fog only when the record exists and asks for it (RND_FOG_APPLY).
    void setFog(const RenderFog* fog);
    const Matrix4* getProjectionMatrix();
    const Matrix4* getViewMatrix();
    void setViewMatrix(const Matrix4& matrix, const Matrix4* inverse);
    void setFarPlane(float distance);
    void setNearPlane(float distance);
    // Degrees to the driver's half-angle radians (degrees x pi / 360).
    void setFieldOfView(float degrees, float aspect);
    void setViewport(const RenderRect& rect);
    void getScreenSize(int* width, int* height);

    RenderDriver* driver() const { return renderDriver; }

private:
    RenderDriver* renderDriver;
};

// Makes the driver a host will own. The standard one makes a RenderDriver; a
// test may put a driver of its own in its place.
extern RenderDriver* (*rnd_driver_factory)();
