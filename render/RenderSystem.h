#pragma once

#include "platform/Matrix4.h"
#include "platform/T_List.h"
#include "render/RenderFog.h"
#include "render/RenderViewport.h"
#include "render/d3d8/RenderDriverHost.h"

#include <cstdint>

class CameraView;
class DecalRequest;
class TextureRenderRequest;
class DeviceTexture;
class Mutex;
class Resource;
class ResourceRef;
class ViewportData;
struct Vector3;

constexpr int RND_SCENE_ARRAY_COUNT = 9;

// The renderer's front: one static object (rnd_system) that the game main
// starts and shuts down and the main loop asks once per frame to draw. It owns
// the driver host (and through it the driver), the viewports in drawing order,
// the decal and texture-render queues, the texture semaphore that keeps device
// work of texture loads out of a frame, and the scene work arrays. Only the
// game thread calls it; other threads take only the texture semaphore.
class RenderSystem {
public:
    RenderSystem() = default;
    // Static destruction only empties the lists; shutdown frees.
    ~RenderSystem() = default;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Makes the driver, its window and device (640 x 480 x 32 in a window
    // when width or height is 0), the default projection, the work arrays,
    // the shadow textures when "shadows" is on and the texture semaphore.
    // When the device cannot be made nothing touches it: a creation that
    // failed with a report has closed the window already; one that failed
    // silently closes it here (or, without a window, posts the quit message)
    // so the main loop ends either way. Result: whether the device exists.
    bool startup(int width, int height, int bitsPerPixel, int windowed);
    // Deletes every viewport and queued request, frees the work arrays,
    // releases and deletes the driver and closes the texture semaphore.
    void shutdown();
    // Frees the scene work arrays (releasing their handles) and makes them
    // again with these capacities (negative counts as 0).
    void setListCapacities(int objects, int lights, int polygons, int c3, int c4, int c5, int c6,
                           int c7, int c8);
    // Stores a copy and hands it to the driver (applied only with
    // RND_FOG_APPLY); null is ignored.
    void setFog(const RenderFog* fog);

    // One frame: every active viewport drawn in order, the queues served, the
    // frame presented; the texture semaphore held throughout.
    void renderFrame();

    // A new inactive viewport for the handle. Null parameters take the
    // viewport resource's data, acquired at once (a handle that does not hold
    // a VIEWPORT, or one whose data does not come, makes nothing and gives
    // null); when that acquire loaded the resource, its load registered the
    // viewport already and that one is returned.
    RenderViewport* addViewport(const ResourceRef& viewport, const RenderViewportParams* params);
    // A new inactive viewport made from a viewport resource's data (priority
    // as order, its rectangle) and appended to the data's object list too, so
    // that the resource's unload deletes it. Null when it cannot be made.
    RenderViewport* addViewportFor(const ResourceRef& viewport, ViewportData* data);
    // By resource id, inactive list first; null when none.
    RenderViewport* findViewport(const ResourceRef& viewport);
    // A viewport resource's inactive viewport takes the order (-1 keeps its
    // own) and joins the active list before the first one whose order is not
    // lower. An active viewport stays where it is.
    void activateViewport(ResourceRef& viewport, std::int32_t order);
    // A viewport resource: its active viewport goes to the end of the
    // inactive list; 0. A camera type, microphone type or sound mixer: 1.
    // Anything else, or a handle that does not resolve: 0.
    int deactivateViewport(ResourceRef& handle);
    // The last active viewport for null, else the one before; null when done.
    RenderViewport* nextViewportTopDown(RenderViewport* viewport);

    // Camera views of a viewport (found by the viewport's resource id); an
    // unknown viewport changes nothing. addCamera makes the camera's view
    // when missing; removeCamera deletes it.
    void addCamera(const ResourceRef& viewport, ResourceRef& camera);
    void removeCamera(const ResourceRef& viewport, const ResourceRef& camera);
    // A viewport resource: its view of the camera is activated with the order
    // (reserved is not used); 0. A sound mixer: 1. Anything else: 0.
    int activateCamera(ResourceRef& viewport, const ResourceRef& camera, void* reserved,
                       std::int32_t order);
    // As activateCamera, deactivating the view.
    int deactivateCamera(ResourceRef& viewport, const ResourceRef& camera);
    // The viewport's active views from last to first; null for null.
    static CameraView* lastCameraView(RenderViewport* viewport);
    static CameraView* prevCameraView(CameraView* view);
    // The active views of all active viewports in drawing order, at most
    // capacity of them; the count written.
    int collectCameraViews(CameraView** out, int capacity);
    // The view's projection of a world point and back; a null view writes
    // nothing. Each returns out.
    static Vector3* worldToScreen(CameraView* view, Vector3* out, const Vector3& world);
    static Vector3* screenToWorld(CameraView* view, Vector3* out, const Vector3& screen);

    // Forwarders to the driver host.
    void getScreenSize(int* width, int* height);
    void setViewport(const RenderRect& rect);
    void setViewMatrix(const Matrix4& matrix, const Matrix4* inverse);
    void setFarPlane(float distance);
    void setNearPlane(float distance);
    void setFieldOfView(float degrees, float aspect);
    int saveScreenshot(const char* fileName);

    // Queues a decal (handles copied, both further matrices identity).
    void queueDecal(const ResourceRef& instance, const ResourceRef& targetTexture,
                    const ResourceRef& decalTexture, const Matrix4& projection, int oneFrame,
                    int blend, std::uint32_t colour);
    // Copies the matrices into every queued decal of that instance.
    void setDecalMatrices(const Resource* instance, const Matrix4& a, const Matrix4& b);
    // Draws every one-frame decal projected and deletes it.
    void drawOneFrameDecals();
    // Queues a drawing into the texture.
    void queueTextureRender(const ResourceRef& texture, std::uint32_t keepCopy);

    RenderDriverHost* host() const { return driverHost; }
    RenderDriver* driver() const { return driverHost != nullptr ? driverHost->driver() : nullptr; }
    Mutex* textureSemaphore() const { return textureLock; }
    const RenderFog& fog() const { return fogRecord; }
    T_List& activeViewports() { return active; }
    T_List& inactiveViewports() { return inactive; }
    T_List& decalRequests() { return decals; }
    T_List& textureRenderRequests() { return textureRenders; }
    DeviceTexture* shadowTexture(int n) const { return shadowTextures[n]; }
    // The shadow texture the next shadow map goes into, and the step to the
    // other one: the two alternate between shadow entries.
    DeviceTexture* currentShadowTexture() const { return shadowTextures[shadowSelector & 1]; }
    void selectNextShadowTexture() { shadowSelector = (shadowSelector + 1) & 1; }
    const Matrix4& identity() const { return identityMatrix; }
    ResourceRef* sceneArray(int n) const { return sceneArrays[n]; }
    int sceneArrayCapacity(int n) const { return sceneCapacities[n]; }

private:
    // One texture-render request: with keep-copy the texture is restored
    // from its backup, which is saved again; without it restored and the
    // backup freed; then its paint mesh is drawn into it. Whether it is done.
    bool renderIntoTexture(TextureRenderRequest* request);
    // Whether the request is done (drawn, or dropped for good).
    bool bakeDecal(DecalRequest* request);
    // Draws a one-frame request projected onto the sections whose base
    // texture is its target.
    void projectDecal(DecalRequest* request);
    void freeSceneArrays();

    T_List decals;
    T_List textureRenders;
    T_List active;
    T_List inactive;
    RenderFog fogRecord = {};
    RenderDriverHost* driverHost = nullptr;
    Mutex* textureLock = nullptr;
    DeviceTexture* shadowTextures[2] = {};
    int shadowSelector = 0;
    Matrix4 identityMatrix = {};
    ResourceRef* sceneArrays[RND_SCENE_ARRAY_COUNT] = {};
    int sceneCapacities[RND_SCENE_ARRAY_COUNT] = {};
};

extern RenderSystem rnd_system;
// rnd_system between its startup and its shutdown, else null.
extern RenderSystem* rnd_render_system;

// The first active viewport for null, else the next; null at the end.
RenderViewport* rnd_next_active_viewport(RenderViewport* viewport);
// A viewport's active views first to last.
CameraView* rnd_first_camera_view(RenderViewport* viewport);
CameraView* rnd_next_camera_view(CameraView* view);
// The view's six frustum planes {a, b, c, d}; null for null.
const float (*rnd_camera_view_frustum(const CameraView* view))[4];
