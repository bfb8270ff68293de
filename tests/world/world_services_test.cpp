#include "script/runtime/ScriptServices.h"
#include "tests/world/WorldTest.h"

namespace {

using WorldServices = WorldTest;

TEST_F(WorldServices, TheCollectorSeesConfigWorldRootAndGameInitInThatOrder) {
    Resource* script = typeWith(nullptr);
    Resource* config = object(script, true);
    Resource* init = object(script);
    world_game.config.bind(config);
    world_game.gameInit.bind(init);
    Instance* roots[3] = {};
    ASSERT_NE(vm_services.worldRootInstances, nullptr);
    EXPECT_EQ(vm_services.worldRootInstances(roots, 3), 3);
    EXPECT_EQ(roots[0], data(config).scriptObject);
    EXPECT_EQ(roots[1], nullptr);
    EXPECT_EQ(roots[2], nullptr);
    EXPECT_EQ(vm_services.worldRootInstances(roots, 1), 1);
    world_game.config.release();
    world_game.gameInit.release();
}

} // namespace
