/*
 * Starts, runs and ends the renderer around one driver host. startup builds the host, work arrays,
 * texture lock and pose cache, and renderFrame then draws the active viewports before it serves
 * the decal and texture queues, all under that lock. Requests that are not done stay queued for a
 * later frame. shutdown empties the lists before it releases the host, and the forwarders do
 * nothing useful without one.
 */
#include "render/RenderSystem.h"

#include "host/win32/win32_message_pump.h"
#include "host/win32/win32_window.h"
#include "platform/Mutex.h"
#include "render/DecalRequest.h"
#include "render/OcclusionBuffer.h"
#include "render/RenderTexture.h"
#include "render/TextureRenderRequest.h"
#include "render/rnd_pose_cache.h"
#include "render/rnd_resource_services.h"
#include "render/rnd_settings.h"
#include "render/rnd_statistics.h"

#include <initializer_list>

RenderSystem rnd_system;
RenderSystem* rnd_render_system = nullptr;

namespace {

// The one occlusion buffer, reached through rnd_occlusion_buffer.
OcclusionBuffer occlusion_store;

// Ends only because deleting a node unlinks it from its list, so that first() gives the next one
// each time round.
void delete_all(T_List& list) {
    while (!list.isEmpty()) {
        delete list.first();
    }
}

} // namespace

bool RenderSystem::startup(int width, int height, int bitsPerPixel, int windowed) {
    rnd_install_resource_services();
    driverHost = new RenderDriverHost();
    // One zero replaces all four values: 1024 x 0 x 16 full screen becomes 640 x 480 x 32 in a
    // window.
    if (width == 0 || height == 0) {
        width = 640;
        height = 480;
        bitsPerPixel = 32;
        windowed = 1;
    }
    // Size 0 switches shadows off before the test below, so no texture of size 0 is asked for.
    if (rnd_shadow_size == 0) {
        rnd_shadows = 0;
    }
    bool device = driverHost->createDevice(width, height, bitsPerPixel, windowed != 0);
    if (device) {
        driverHost->setFieldOfView(90.0f, 1.0f);
    } else if (!driverHost->driver()->failureReported()) {
        // Nothing has closed the window: close it, so that its destruction
        // posts the quit message; without a window post it here.
        if (win32_destroy_window(driverHost->driver()->window()) == 0) {
            win32_post_quit_message();
        }
    }
    // From here on the setup runs even when no device was made; only the shadow textures depend on
    // it.
    setListCapacities(32, 1, 32, 32, 1, 32, 16, 1, 32);
    identityMatrix = {};
    for (int n = 0; n < 4; ++n) {
        identityMatrix.m[n][n] = 1.0f;
    }
    shadowTextures[0] = nullptr;
    shadowTextures[1] = nullptr;
    if (device && rnd_shadows != 0) {
        shadowTextures[0] = driverHost->driver()->createShadowTexture(rnd_shadow_size);
        shadowTextures[1] = driverHost->driver()->createShadowTexture(rnd_shadow_size);
    }
    shadowSelector = 0;
    occlusion_store.release();
    rnd_occlusion_buffer = &occlusion_store;
    textureLock = new Mutex(0);
    delete rnd_pose_cache;
    rnd_pose_cache = new PoseCache();
    // Published last, when the lock and the pose cache already exist for whoever reaches the
    // system through this pointer.
    rnd_render_system = this;
    return device;
}

void RenderSystem::shutdown() {
    rnd_remove_resource_services();
    // Viewports and requests are deleted while the driver host is still there; it is released only
    // after them.
    delete_all(inactive);
    delete_all(active);
    delete_all(decals);
    delete_all(textureRenders);
    freeSceneArrays();
    occlusion_store.release();
    rnd_occlusion_buffer = nullptr;
    if (driverHost != nullptr) {
        driverHost->release();
        delete driverHost;
        driverHost = nullptr;
    }
    shadowTextures[0] = nullptr;
    shadowTextures[1] = nullptr;
    delete textureLock;
    textureLock = nullptr;
    delete rnd_pose_cache;
    rnd_pose_cache = nullptr;
    // Cleared only if it names this object, so another system's pointer would survive.
    if (rnd_render_system == this) {
        rnd_render_system = nullptr;
    }
}

void RenderSystem::freeSceneArrays() {
    for (int n = 0; n < RND_SCENE_ARRAY_COUNT; ++n) {
        delete[] sceneArrays[n];
        sceneArrays[n] = nullptr;
        sceneCapacities[n] = 0;
    }
}

void RenderSystem::setListCapacities(int objects, int lights, int polygons, int c3, int c4, int c5,
                                     int c6, int c7, int c8) {
    freeSceneArrays();
    const int counts[RND_SCENE_ARRAY_COUNT] = {objects, lights, polygons, c3, c4, c5, c6, c7, c8};
    for (int n = 0; n < RND_SCENE_ARRAY_COUNT; ++n) {
        // A count of 0 or less keeps the null array and zero capacity that freeSceneArrays has
        // just set.
        if (counts[n] > 0) {
            sceneArrays[n] = new ResourceRef[counts[n]];
            sceneCapacities[n] = sceneArrays[n] != nullptr ? counts[n] : 0;
        }
    }
}

void RenderSystem::setFog(const RenderFog* fog) {
    if (fog == nullptr) {
        return;
    }
    // The copy is kept even without a driver host, and the host gets the address of this copy, so
    // the caller's record may go afterwards.
    fogRecord = *fog;
    if (driverHost != nullptr) {
        driverHost->setFog(&fogRecord);
    }
}

void RenderSystem::renderFrame() {
    if (driverHost == nullptr) {
        return;
    }
    // Taken after the early return above, so the single unlock at the end matches it. Loads that
    // wait on this lock stay out until the frame is presented.
    textureLock->lock();
    driverHost->beginScene();
    rnd_statistics.visibleObjects.store(0, std::memory_order_relaxed);
    rnd_statistics.visibleStatic.store(0, std::memory_order_relaxed);

    // A viewport whose resource died has lost its id.
    for (T_List* list : {&inactive, &active}) {
        T_ListNode* node = list->first();
        while (node != nullptr) {
            // The successor is read first because the node may be deleted below; the two queue
            // loops do the same.
            T_ListNode* following = node->next();
            if (static_cast<RenderViewport*>(node)->viewport.id() == 0) {
                delete node;
            }
            node = following;
        }
    }
    for (T_ListNode* node = active.first(); node != nullptr; node = node->next()) {
        static_cast<RenderViewport*>(node)->render();
    }

    // One-frame decals still queued were drawn by no view: they are dropped.
    T_ListNode* node = decals.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        DecalRequest* request = static_cast<DecalRequest*>(node);
        // The flag is tested first, so a one-frame decal is deleted without being baked. Any other
        // request stays until bakeDecal reports it done.
        if ((request->flags & RND_DECAL_ONE_FRAME) != 0 || bakeDecal(request)) {
            delete request;
        }
        node = following;
    }
    // Served after the viewports, so this frame's views were drawn before these textures change.
    node = textureRenders.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        TextureRenderRequest* request = static_cast<TextureRenderRequest*>(node);
        if (renderIntoTexture(request)) {
            delete request;
        }
        node = following;
    }

    driverHost->endSceneAndPresent();
    rnd_release_idle_render_targets();
    textureLock->unlock();
}

void RenderSystem::getScreenSize(int* width, int* height) {
    if (driverHost != nullptr) {
        driverHost->getScreenSize(width, height);
        return;
    }
    *width = 0;
    *height = 0;
}

// Without a driver host the value is dropped, not remembered for a later startup; the setters
// below behave alike.
void RenderSystem::setViewport(const RenderRect& rect) {
    if (driverHost != nullptr) {
        driverHost->setViewport(rect);
    }
}

void RenderSystem::setViewMatrix(const Matrix4& matrix, const Matrix4* inverse) {
    if (driverHost != nullptr) {
        driverHost->setViewMatrix(matrix, inverse);
    }
}

void RenderSystem::setFarPlane(float distance) {
    if (driverHost != nullptr) {
        driverHost->setFarPlane(distance);
    }
}

void RenderSystem::setNearPlane(float distance) {
    if (driverHost != nullptr) {
        driverHost->setNearPlane(distance);
    }
}

void RenderSystem::setFieldOfView(float degrees, float aspect) {
    if (driverHost != nullptr) {
        driverHost->setFieldOfView(degrees, aspect);
    }
}

int RenderSystem::saveScreenshot(const char* fileName) {
    return driverHost != nullptr ? driverHost->driver()->saveScreenshot(fileName) : 0;
}
