// Render-target switching: a texture drawn into moves to the render-target
// format (index 9) and back to its own after 64 frames without drawing.
#include "render/RenderTexture.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/RenderDriver.h"
#include "resources/world_frame_counter.h"

namespace {

// The textures now in the render-target format; made on first use.
T_List& render_targets() {
    static T_List list;
    return list;
}

} // namespace

int RenderTexture::makeRenderTarget() {
    if (format == -1) {
        return 0;
    }
    cancelJobs();
    lastTargetFrame = world_frame_counter;
    if (device != nullptr && device->format != RND_FORMAT_RENDER_TARGET) {
        // A failed creation leaves the texture in its own format.
        if (DeviceTexture* made = remade(RND_FORMAT_RENDER_TARGET)) {
            countDevice(-1);
            delete device;
            device = made;
            countDevice(1);
            if (!targetEntry.isLinked()) {
                render_targets().append(&targetEntry);
            }
        }
    }
    return 1;
}

void RenderTexture::releaseRenderTarget() {
    cancelJobs();
    if (device == nullptr || device->format != RND_FORMAT_RENDER_TARGET ||
        format == RND_FORMAT_RENDER_TARGET ||
        world_frame_counter - lastTargetFrame < RND_RENDER_TARGET_IDLE_FRAMES) {
        return;
    }
    if (DeviceTexture* made = remade(format)) {
        countDevice(-1);
        delete device;
        device = made;
        countDevice(1);
        targetEntry.unlink();
    }
}

void rnd_release_idle_render_targets() {
    T_ListNode* next = nullptr;
    for (T_ListNode* node = render_targets().first(); node != nullptr; node = next) {
        next = node->next();
        static_cast<RenderTargetEntry*>(node)->texture->releaseRenderTarget();
    }
}

int rnd_render_target_count() {
    int count = 0;
    for (T_ListNode* node = render_targets().first(); node != nullptr; node = node->next()) {
        ++count;
    }
    return count;
}
