// The traffic in a city of the world's types: a ground naming a
// roadnetwrite-made grid with two light crossings makes the traffic manager
// through the installed traffic, road objects bind its elements, and the
// ground's animate pass drives the cars while the roads are updated.
#include "tests/traffic/cars/recording_car.h"
#include "tests/traffic/road_fixtures.h"
#include "tests/world/types/CityTest.h"

#include "traffic/CarContainer.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_statistics.h"

#include "world/types/RoadType.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

class TrafficCity : public CityTest {
public:
    void SetUp() override {
        CityTest::SetUp();
        traffic_install_services();
        recording_cars.clear();
        world_traffic_statistics = TrafficStatistics();
    }
    void TearDown() override {
        traffic_remove_services();
        CityTest::TearDown();
    }

    // Outlives the objects of its type, which go in TearDown.
    std::unique_ptr<RecordingCarType> carType = std::make_unique<RecordingCarType>();
};

TEST_F(TrafficCity, AGroundsNetworkRunsItsCarsThroughTheAnimatePass) {
    std::filesystem::copy_file(road_fixture("city3.bin"), "city.net");
    GameType* groundType = typeOfEntry(CITY_GROUND);
    ground = spawn(entry(packageId(CITY_GROUND)), "0x1e,0,0,0,0,0,0,,city.net", nullptr,
                   packageId(0x300), RIF_WORLDTREEROOT);
    ASSERT_NE(ground, nullptr);
    auto* traffic = static_cast<CarContainer*>(groundRecord()->traffic);
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->networkId, 9u);
    EXPECT_EQ(sys_token_get(ask(ground, 57), TOKEN_TRAFFIC),
              static_cast<WorldTrafficManager*>(traffic));

    std::vector<Resource*> roads;
    auto bind = [&](int kind, int count) {
        for (int i = 0; i < count; ++i) {
            Resource* road =
                cityObject(CITY_ROAD, std::to_string(kind) + ";9," + std::to_string(i), ground);
            ASSERT_NE(recordOf<RoadInstance>(road)->element.target(), nullptr);
            if (kind == 1) {
                roads.push_back(road);
            }
        }
    };
    bind(1, traffic->roads.size());
    bind(2, traffic->crossings.size());
    bind(3, traffic->lightCrossings.size());

    Resource* typeRecord = holderOf(carType.get());
    std::srand(8);
    int made = 0;
    for (int tries = 0; made < 20 && tries < 200; ++tries) {
        TrafficCrossing* crossing = traffic->crossings.at(std::rand() % traffic->crossings.size());
        if (TrafficCar* car =
                traffic->spawnCarNear(crossing->centre, 0.0f, 1.0f, 2.6f, 3.0f, 2.0f)) {
            car->carType.bind(typeRecord);
            ++made;
        }
    }
    ASSERT_EQ(made, 20);

    GameType* roadType = typeOfEntry(CITY_ROAD);
    NativeInstance* groundNative = static_cast<GameInstanceResource*>(ground)->data.nativeInstance;
    float t = 0.0f;
    for (int frame = 0; frame < 500; ++frame) {
        t += 0.02f;
        phys_world->time = t;
        for (Resource* road : roads) {
            roadType->update(static_cast<GameInstanceResource*>(road)->data.nativeInstance, 1.0f);
        }
        groundType->animate(groundNative, 0.02f);
    }
    // Every car is moving, and those shown drive objects under the road and
    // crossing objects.
    EXPECT_EQ(traffic_moving_cars(), 20);
    EXPECT_GE(traffic_shows(), 20);
    int driven = 0;
    for (auto& [id, car] : recording_cars) {
        driven += car.commands.empty() ? 0 : 1;
    }
    EXPECT_GE(driven, 20);
    EXPECT_EQ(traffic_active_tracks(), traffic->tracks.size());

    // The roads no longer updated: their tracks switch off, and every car
    // parks once it is on a track (those with a way through a crossing
    // drive on to the next one first).
    for (int frame = 0; frame < 500; ++frame) {
        t += 0.02f;
        phys_world->time = t;
        groundType->animate(groundNative, 0.02f);
    }
    EXPECT_EQ(traffic_active_tracks(), 0);
    EXPECT_EQ(traffic_shown_cars(), 0);
    EXPECT_EQ(traffic_moving_cars(), 0);
}
