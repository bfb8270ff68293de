// The game main in this process, on the game fixture "settings": its Config
// gives every start-up setting a value of its own and its GameInit quits in
// its constructor, so world_main returns after the start-up and the
// shutdown, and the stores the settings went to keep them.

#include "bindings/bind_services.h"
#include "render/RenderSystem.h"
#include "render/rnd_bind_clip.h"
#include "render/rnd_settings.h"
#include "resources/ResourceBudgets.h"
#include "tests/support/WorkFolder.h"
#include "vehicles/car_services.h"
#include "world/world_main.h"
#include "world/world_settings.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

void copy_fixture(const WorkFolder& folder) {
    for (const fs::directory_entry& file : fs::directory_iterator(VARNOK_GAME_SETTINGS_DIR)) {
        if (file.is_regular_file()) {
            fs::copy_file(file.path(), fs::path(folder.path()) / file.path().filename());
        }
    }
}

} // namespace

TEST(VarnokSettings, StartUpSettingsReachTheirStoresAndTheFogIsInRenderUnits) {
    WorkFolder folder;
    copy_fixture(folder);
    bind_install_services();
    car_install_services();
    int caches = rnd_binding_caches_made();
    world_main();
    car_remove_services();
    bind_remove_services();

    const RenderFog& fog = rnd_system.fog();
    EXPECT_EQ(fog.flags, RND_FOG_APPLY);
    EXPECT_EQ(fog.enable, 1);
    EXPECT_EQ(fog.start, 15.0f); // fog_near 1.5 m
    EXPECT_EQ(fog.end, 200.0f);
    EXPECT_EQ(fog.colour, 255u);

    EXPECT_EQ(rnd_shadow_size, 256);
    EXPECT_EQ(rnd_shadow_detail, 0.25f);
    EXPECT_EQ(rnd_texture_detail, 0.5f);
    EXPECT_EQ(rnd_texture_size, 128);
    EXPECT_EQ(rnd_object_detail, 0.75f);
    EXPECT_EQ(rnd_texture_format, 2);
    EXPECT_EQ(rnd_shadows, 0);
    EXPECT_EQ(world_settings.objectDetail, 0.75f);
    EXPECT_EQ(world_settings.externalDamage, 2.0f);
    EXPECT_EQ(world_settings.internalDamage, 3.0f);
    EXPECT_EQ(world_settings.deformation, 4.0f);
    EXPECT_EQ(res_budgets.vertexMax, 1001u);
    EXPECT_EQ(res_budgets.vertexMin, 1002u);
    EXPECT_EQ(res_budgets.textureMax, 1003u);
    EXPECT_EQ(res_budgets.textureMin, 1004u);
    EXPECT_EQ(res_budgets.instanceMax, 1005u);
    EXPECT_EQ(res_budgets.instanceMin, 1006u);
    EXPECT_FALSE(fs::exists(folder.file("error.log")));
    // The engine's start-up, ahead of the render system's, made the
    // animation binding cache, and the shutdown freed it.
    EXPECT_EQ(rnd_binding_caches_made(), caches + 1);
    EXPECT_EQ(rnd_binding_caches_alive(), 0);
}
