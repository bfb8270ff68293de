#include "tests/traffic/cars/car_network.h"

#include "traffic/TrafficContact.h"

TEST(TrafficCarAdvance, FreeDistanceLeadersAndTheStopPoint) {
    struct Row {
        const char* what;
        bool moving;
        float distance;
        float front;
        float speed;
        float leaderAt; // 0: no leader
        float maximum;
        float moved;
        float newSpeed;
    };
    const Row rows[] = {
        {"a standing car with 50 m free jumps at maximum speed", false, 60.0f, 1.0f, 0.0f, 0.0f,
         20.0f, 20.0f, 20.0f},
        {"from rest at acceleration 1", true, 60.0f, 1.0f, 0.0f, 0.0f, 20.0f, 0.5f, 1.0f},
        {"no next position: it stops front + 3 m before the stop point", false, 10.0f, 1.0f, 0.0f,
         0.0f, 20.0f, 6.0f, 6.0f},
        {"a leader at 0 m/s: 1 x gap", false, 100.0f, 1.0f, 0.0f, 70.0f, 100.0f, 24.0f, 24.0f},
        {"a leader at 12 m/s: 6 x gap", false, 100.0f, 1.0f, 12.0f, 70.0f, 100.0f, 14.0f, 14.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CarNetwork net;
        TrafficCar* leader = row.leaderAt > 0.0f ? net.carAt(0, row.leaderAt) : nullptr;
        TrafficCar* car = net.carAt(0, row.distance, row.front);
        car->moving = row.moving ? 1 : 0;
        car->speed = row.speed;
        car->maximumSpeed = row.maximum;
        if (leader != nullptr) {
            ASSERT_EQ(car->leader, leader);
            leader->updateTime = 1.0f; // it stays where it is
        }
        net.container.clock = 1.0f;
        car->advance();
        EXPECT_NEAR(row.distance - car->distance, row.moved, 1e-4f);
        EXPECT_NEAR(car->speed, row.newSpeed, 1e-4f);
    }
}

TEST(TrafficCarAdvance, WithoutANextPositionACarNeverLeavesItsTrack) {
    // A body whose box puts the front behind the axle (front extent below -3)
    // would stop past the stop point.
    CarNetwork net;
    TrafficCar* car = net.carAt(0, 1.0f, -5.0f);
    net.container.clock = 1.0f;
    car->advance();
    EXPECT_EQ(car->distance, 0.0f);
    EXPECT_EQ(car->list, &net.track(0)->cars);
    EXPECT_EQ(car->current.element, net.track(0));
}

TEST(TrafficCarAdvance, ANegativeDistanceMovesTheCarOntoItsNextElement) {
    CarNetwork net;
    TrafficCar* car = net.carAt(0, 5.0f);
    TrafficPathPosition across{};
    across.element = net.centre();
    across.segment = &net.centre()->paths[0].segment;
    across.index = 0;
    car->message(TRAFFIC_MSG_NEXT, &across);
    net.container.clock = 1.0f;
    car->advance();
    EXPECT_EQ(car->current.element, net.centre());
    EXPECT_EQ(car->list, &net.centre()->cars);
    EXPECT_EQ(car->previous.element, net.track(0));
    EXPECT_NEAR(car->distance, 5.0f - 16.0f + 12.0f, 1e-4f); // 16 m free up to the next end
    EXPECT_EQ(net.track(0)->occupied, 0);                    // 49 to the old track
    EXPECT_EQ(car->next.element, net.track(1));              // 47 to the crossing
}

TEST(TrafficCarAdvance, ObstaclesBrakeTheCarOrPutItOnTheWarningList) {
    CarNetwork net;
    ResourceRef obstacle;
    // On track 0's path (along +x from the crossing), 54 m from its stop point.
    net.container.noteObstacleContact(&net.road(0)->face, obstacle, Vector3{60.0f, 0.0f, 0.0f},
                                      Vector3{}, 2.0f);
    TrafficContact* contact = net.track(0)->contacts;
    ASSERT_NE(contact, nullptr);
    EXPECT_NEAR(contact->distance, 54.0f, 1e-3f);

    // Slow enough to stop: the free distance ends at the obstacle.
    TrafficCar* slow = net.carAt(0, 100.0f);
    net.container.clock = 1.0f;
    slow->advance();
    EXPECT_NEAR(100.0f - slow->distance, 20.0f, 1e-4f); // 41 m free, 20 m in a second
    EXPECT_EQ(net.container.warnings, net.container.listEnd<TrafficCar>());

    // Too fast to stop: it brakes hard and is listed once.
    CarNetwork fast;
    fast.container.noteObstacleContact(&fast.road(0)->face, obstacle, Vector3{60.0f, 0.0f, 0.0f},
                                       Vector3{}, 2.0f);
    TrafficCar* car = fast.carAt(0, 58.0f, 1.0f, 3.0f, 0.1f);
    car->moving = 1;
    car->speed = 15.0f;
    fast.container.clock = 0.1f;
    car->advance();
    EXPECT_NEAR(58.0f - car->distance, 1.45f, 1e-4f); // the braking way
    EXPECT_EQ(fast.container.warnings, car);
    fast.container.warn(car);
    EXPECT_EQ(car->nextWarning, fast.container.listEnd<TrafficCar>());
    fast.container.update(0.2f);
    EXPECT_EQ(fast.container.warnings, fast.container.listEnd<TrafficCar>());

    net.container.clearObstacle(obstacle);
    EXPECT_EQ(net.track(0)->contacts, nullptr);
}
