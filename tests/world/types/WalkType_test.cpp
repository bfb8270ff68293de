// Walkways hand their network text to the ground's pedestrian manager and
// take it back when they go.
#include "tests/world/types/CityTest.h"
#include "world/types/WalkType.h"

#include <string>
#include <vector>

namespace {

class Walk : public CityTest {};

TEST_F(Walk, TheKeyAndTextGoToThePedestrianManagerAndComeBackOut) {
    cityGround(true);
    traffic_log.calls.clear();
    Resource* walk = cityObject(CITY_WALK, "5;AAAAAAAAABCD", ground);
    EXPECT_EQ(traffic_log.calls, std::vector<std::string>{"addWalkNetwork 5 AAAAAAAAABCD"});
    EXPECT_EQ(traffic_log.walkOwners, std::vector<uint32_t>{walk->id});
    EXPECT_EQ(recordOf<WalkInstance>(walk)->key, 5);
    EXPECT_EQ(ask(walk, 7), 0);
    traffic_log.calls.clear();
    walk->unload(1);
    EXPECT_EQ(traffic_log.calls, std::vector<std::string>{"removeWalkNetwork 5"});
}

TEST_F(Walk, WithoutASemicolonNothingIsBuiltAndKeyZeroIsRemoved) {
    cityGround(true);
    traffic_log.calls.clear();
    Resource* walk = cityObject(CITY_WALK, "AAAABBBB", ground);
    EXPECT_TRUE(traffic_log.calls.empty());
    walk->unload(1);
    EXPECT_EQ(traffic_log.calls, std::vector<std::string>{"removeWalkNetwork 0"});
    // Without a pedestrian manager nothing is asked either way.
    RecordingTrafficBindings none;
    world_bindings.makePedestrians = nullptr;
    cityGround(false);
    Resource* lonely = cityObject(CITY_WALK, "2;AB", ground);
    lonely->unload(1);
    EXPECT_TRUE(traffic_log.calls.empty());
}

} // namespace
