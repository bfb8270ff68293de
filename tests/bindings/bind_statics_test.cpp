/*
 * Checks the state reached through bind_statics (music sets, hotkey entries, save-file parent
 * handles) together with the world_volume array. The fixture has bind_statics in place before a
 * test body starts, so the tests read it directly, install the services again, or finish the
 * machine and start another. StaticsTest runs with the data folder and BareStaticsTest without it,
 * which gives the filled and the empty form of the same state.
 */
#include "bindings/bind_statics.h"

#include "bindings/bind_services.h"
#include "platform/MusicSet.h"
#include "resources/ResourceEngine.h"
#include "tests/bindings/BindingsTest.h"
#include "world/world_volume.h"

namespace {

class StaticsTest : public BindingsTest {
public:
    // Set in the constructor because googletest runs it before SetUp, so the flag is already there
    // when the fixture prepares itself.
    StaticsTest() { withData = true; }
};
using BareStaticsTest = BindingsTest;

// The sets in their numbers' order from their folders (2, 0, 1 and 3 files),
// none playing, every hotkey entry free, every volume channel 1.0.
TEST_F(StaticsTest, InstallingBuildsTheMusicSetsAFreeHotkeyTableAndFullVolumes) {
    // Moves each channel off 1.0 first, so the final check can pass only if installing writes the
    // volumes.
    for (float& volume : world_volume) {
        volume = 0.25f;
    }
    bind_install_services();
    ASSERT_NE(bind_statics, nullptr);
    static const struct {
        const char* folder;
        int tracks;
    } kSets[BIND_MUSIC_SET_COUNT] = {
        {"Garage_Shop", 2},
        {"Roam_Ride", 0},
        {"Race_Chase", 1},
        {"Main_Menu", 3},
    };
    for (int n = 0; n < BIND_MUSIC_SET_COUNT; ++n) {
        SCOPED_TRACE(kSets[n].folder);
        MusicSet* set = bind_statics->musicSets[n];
        ASSERT_NE(set, nullptr);
        // Stops the test on a wrong count, before the loop below asks for tracks by index.
        ASSERT_EQ(set->count, kSets[n].tracks);
        for (int t = 0; t < set->count; ++t) {
            EXPECT_NE(std::string(set->track(t)).find(kSets[n].folder), std::string::npos);
        }
    }
    EXPECT_EQ(bind_statics->currentMusic, nullptr);
    for (int n = 0; n < BIND_HOTKEY_COUNT; ++n) {
        EXPECT_EQ(bind_statics->hotkeys[n].flags, 0) << n;
    }
    for (float volume : world_volume) {
        EXPECT_EQ(volume, 1.0f);
    }
}

// Registration binds the parents of restored textures and meshes; removal
// empties them, and the next machine binds them again.
TEST_F(StaticsTest, RegistrationBindsTheSaveFileParentsAndRemovalEmptiesThem) {
    const std::uint32_t textures = res_engine.idInPackage("cars\\racers.rpk", 1);
    const std::uint32_t meshes = res_engine.idInPackage("cars\\racers.rpk", 3);
    // An empty handle also has id 0, so without these two checks a failed lookup would match an
    // unbound parent.
    ASSERT_NE(textures, 0u);
    ASSERT_NE(meshes, 0u);
    EXPECT_EQ(bind_statics->saveTextureParent.id(), textures);
    EXPECT_EQ(bind_statics->saveMeshParent.id(), meshes);
    Resource* textureParent = bind_statics->saveTextureParent.target();
    Resource* meshParent = bind_statics->saveMeshParent.target();
    ASSERT_NE(textureParent, nullptr);
    ASSERT_NE(meshParent, nullptr);
    // Counted while the handles are bound, so each count includes the handle's own reference: a
    // count of 1 here must drop to 0 after removal.
    const int textureHolders = textureParent->references.count();
    const int meshHolders = meshParent->references.count();

    vmrun_finish(machine);
    machine = nullptr;
    EXPECT_EQ(bind_statics, nullptr);
    EXPECT_EQ(textureParent->references.count(), textureHolders - 1);
    EXPECT_EQ(meshParent->references.count(), meshHolders - 1);

    machine = vmrun_machine();
    // The records outlive the machine, so the new handles must reach the very same pointers.
    EXPECT_EQ(bind_statics->saveTextureParent.target(), textureParent);
    EXPECT_EQ(bind_statics->saveMeshParent.target(), meshParent);
}

TEST_F(BareStaticsTest, WithoutTheRacersPackageTheSaveFileParentsStayEmpty) {
    ASSERT_NE(bind_statics, nullptr);
    EXPECT_EQ(bind_statics->saveTextureParent.id(), 0u);
    EXPECT_EQ(bind_statics->saveMeshParent.id(), 0u);
    // The sets exist even without folders; they just hold no tracks.
    for (MusicSet* set : bind_statics->musicSets) {
        EXPECT_EQ(set->count, 0);
    }
}

} // namespace
