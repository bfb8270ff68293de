/*
 * Runs the whole program in one call, from filling the service tables to emptying them again. The
 * resource engine and its system package come first, then the game, the check of the data against
 * the executable, the renderer, input, sound, the films and the main loop. The check and the
 * renderer both read configuration values, so they follow the start of the game. The service
 * tables are filled before the first engine starts and emptied after the last one ends.
 */
#include "world/world_main.h"

#include "platform/ErrorLog.h"
#include "platform/sys_file.h"
#include "platform/sys_input.h"
#include "platform/sys_movie.h"
#include "platform/sys_sound_device.h"
#include "platform/sys_text.h"
#include "render/RenderFog.h"
#include "render/RenderSystem.h"
#include "render/rnd_settings.h"
#include "resources/ResourceEngine.h"
#include "resources/res_texture_log.h"
#include "world/GameWorld.h"
#include "world/world_config.h"
#include "world/world_services.h"

namespace {

constexpr uint32_t kNoPackage = 0xFFFF;
// Fog settings are metres; the renderer works in decimetres.
constexpr float kRenderUnitsPerMetre = 10.0f;

const char* const kFilms[] = {
    "Data\\FMV\\Brisolde.avi",
    "Data\\FMV\\Ostrel.avi",
    "Data\\FMV\\Varnok.avi",
};

// Fatal when the data asks for a later build or names another distribution.
// A version that cannot be read (no Config script object, a null String)
// names none and fails the comparison.
void check_distribution() {
    char text[256];
    int build = GetConfigDataInt("acceptBuild");
    // Only data that asks for more than this build is refused: with build 197, an "acceptBuild" of
    // 197 or less passes and 198 is reported.
    if (build > WORLD_BUILD_NUMBER) {
        sys_snprintf(text, sizeof text,
                     "Incorrect executable build number. (%d found, least %d needed)",
                     WORLD_BUILD_NUMBER, build);
        ErrorLog::report(-1, text);
    }
    const char* version = GetConfigDataString("version");
    if (version == nullptr || sys_strcmp_case(version, WORLD_DISTRIBUTION_VERSION, false) != 0) {
        sys_snprintf(text, sizeof text, "Incorrect distribution version. (%s found, %s needed)",
                     version != nullptr ? version : "", WORLD_DISTRIBUTION_VERSION);
        ErrorLog::report(-1, text);
    }
}

void start_renderer() {
    // Read one by one: the order of the reads is the order of their errors.
    int width = GetConfigDataInt("video_x");
    int height = GetConfigDataInt("video_y");
    int depth = GetConfigDataInt("video_depth");
    int windowed = GetConfigDataInt("video_windowed");
    rnd_system.startup(width, height, depth, windowed);

    int colour = GetConfigDataInt("fog_color");
    // A "fog_near" of 50 metres reaches the renderer as 500.
    float start = GetConfigDataFloat("fog_near") * kRenderUnitsPerMetre;
    float end = GetConfigDataFloat("fog_far") * kRenderUnitsPerMetre;
    // The cast keeps the bits of a colour read as a negative number: -1 becomes 0xFFFFFFFF.
    RenderFog fog = {RND_FOG_APPLY, 1, start, end, static_cast<uint32_t>(colour)};
    rnd_system.setFog(&fog);

    rnd_shadows = GetConfigDataInt("shadows");
    rnd_system.setListCapacities(512, 16, 512, 512, 16, 512, 512, 16, 512);
}

} // namespace

void world_main() {
    world_install_services();
    res_engine.init();
    // Only the services and the resource engine are up at this point, so the early return undoes
    // just these two, the later one first.
    if (res_engine.registerPackage("system.rpk") == kNoPackage) {
        res_engine.deinit();
        world_remove_services();
        return;
    }
    world_game.init();
    check_distribution();
    start_renderer();
    sys_input_init();
    sys_sound_init();
    // Films play in table order, and one that is not on disk is skipped without a message.
    for (const char* film : kFilms) {
        if (sys_file_exists(film)) {
            sys_play_movie(film);
        }
    }
    world_game.mainLoop();

    res_write_texture_log();
    world_game.shutdown();
    res_engine.releaseAll();
    world_game.clearLists();
    sys_sound_shutdown();
    sys_input_shutdown();
    rnd_system.shutdown();
    res_engine.deinit();
    world_remove_services();
}
