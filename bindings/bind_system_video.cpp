// System natives of the renderer: frames on demand, screenshots, the display
// modes and the video options.
#include "bindings/bind_conventions.h"
#include "bindings/bind_system.h"
#include "render/RenderSystem.h"
#include "render/d3d8/RenderDriver.h"
#include "render/rnd_settings.h"
#include "resources/ResourceEngine.h"
#include "script/runtime/CallInfo.h"

#include <cstdint>

// A frame, the loads that finished and the updates due, another frame: what
// a script queued shows at once. Without a render system only the queues
// run (a render system that was not started draws nothing).
std::intptr_t system_force_rendering(CallInfo*) {
    rnd_system.renderFrame();
    res_engine.processLoads();
    res_engine.processUpdates();
    rnd_system.renderFrame();
    return 0;
}

// The frame on the screen into a TGA file of that name.
std::intptr_t system_print_screen(CallInfo* info) {
    std::uintptr_t token = 0;
    info->parseParameters(nullptr, &token);
    const char* name = bind_text_of(token);
    if (name != nullptr) {
        rnd_system.saveScreenshot(name);
    }
    return 0;
}

std::intptr_t system_num_display_modes(CallInfo*) {
    return rnd_display_mode_count();
}

std::intptr_t system_curr_display_mode(CallInfo*) {
    return rnd_current_display_mode();
}

// "width height bits" of a listed mode; the empty text out of range.
std::intptr_t system_display_mode_name(CallInfo* info) {
    std::int32_t index = 0;
    info->parseParameters(nullptr, &index);
    char text[256];
    rnd_display_mode_name(index, text);
    return bind_result(bind_new_string(info, text));
}

// The settings start-up fills from "texture_size", "texture_detail",
// "shadow_size", "shadow_detail" and "shadows"; the renderer uses them where
// it reads them next.
std::intptr_t system_set_video_options(CallInfo* info) {
    std::int32_t textureSize = 0;
    float textureDetail = 0.0f;
    std::int32_t shadowSize = 0;
    float shadowDetail = 0.0f;
    std::int32_t shadows = 0;
    info->parseParameters(nullptr, &textureSize, &textureDetail, &shadowSize, &shadowDetail,
                          &shadows);
    rnd_texture_size = textureSize;
    rnd_texture_detail = textureDetail;
    rnd_shadow_size = shadowSize;
    rnd_shadow_detail = shadowDetail;
    rnd_shadows = shadows;
    return 0;
}
