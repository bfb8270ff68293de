// The current traffic manager and the collision pass's view of it: contacts
// reach the manager only for road objects bound to a live element.
#include "physics/PhysicsServices.h"
#include "platform/Vector3.h"
#include "tests/world/types/CityTest.h"
#include "world/WorldTraffic.h"
#include "world/types/RoadType.h"

namespace {

// The view is fetched through the service table on each call, so a test sees a manager appear or
// go without keeping a stale pointer.
class WorldTrafficView : public CityTest {
public:
    static PhysicsTraffic* view() {
        return phys_services.trafficManager != nullptr ? phys_services.trafficManager() : nullptr;
    }
    // Needs a current manager, since the view is used unchecked: call cityGround(true) first. The
    // fixed position, velocity and radius are the values the test looks for in the log.
    static void note(Resource* node, Resource* obstacle) {
        ResourceRef nodeRef;
        nodeRef.bind(node);
        ResourceRef obstacleRef;
        obstacleRef.bind(obstacle);
        view()->noteObstacleContact(nodeRef, obstacleRef, Vector3{1.0f, 2.0f, 3.0f},
                                    Vector3{4.0f, 0.0f, 0.0f}, 2.0f);
    }
};

// A ground made with false gives no manager; the one made with true does, and unloading that
// ground takes it away again.
TEST_F(WorldTrafficView, TheCurrentManagerIsTheLastGroundsWhileItLives) {
    EXPECT_EQ(view(), nullptr);
    cityGround(false);
    EXPECT_EQ(view(), nullptr);
    cityGround(true);
    EXPECT_EQ(world_traffic_current(), groundRecord()->traffic);
    ASSERT_NE(view(), nullptr);
    ground->unload(1);
    EXPECT_EQ(world_traffic_current(), nullptr);
    EXPECT_EQ(view(), nullptr);
}

TEST_F(WorldTrafficView, OnlyBoundRoadsReachTheManager) {
    cityGround(true);
    // The two roads differ only in the 7 and the 9 of their text, which decides whether the road
    // finds an element to bind to.
    Resource* bound = cityObject(CITY_ROAD, "1;7,3", ground);
    Resource* unbound = cityObject(CITY_ROAD, "1;9,3", ground);
    Resource* walk = cityObject(CITY_WALK, "AB", ground);
    Resource* obstacle = cityObject(CITY_WALK, "CD", nullptr);
    // An unbound road, a walk and the ground itself must all be dropped before the manager is
    // called.
    note(unbound, obstacle);
    note(walk, obstacle);
    note(ground, obstacle);
    EXPECT_TRUE(traffic_log.notedElements.empty());
    note(bound, obstacle);
    ASSERT_EQ(traffic_log.notedElements.size(), 1u);
    // The manager is handed the element the road is bound to, not the road, and knows the obstacle
    // by its resource id.
    EXPECT_EQ(traffic_log.notedElements[0], recordOf<RoadInstance>(bound)->element.target());
    EXPECT_EQ(traffic_log.notedObstacles[0], obstacle->id);
    EXPECT_EQ(traffic_log.radii.back(), 2.0f);
    EXPECT_EQ(traffic_log.positions.back().z, 3.0f);
    EXPECT_EQ(traffic_log.velocities.back().x, 4.0f);

    ResourceRef obstacleRef;
    obstacleRef.bind(obstacle);
    view()->clearObstacle(obstacleRef);
    EXPECT_EQ(traffic_log.calls.back(), "clearObstacle " + std::to_string(obstacle->id));
}

} // namespace
