/*
 * Follows car objects through three endings: the traffic is deleted, a crossing is halted, and a
 * car meets an obstacle too late to stop. Each test makes a car with typedCar and refreshes its
 * road, because the object exists only once the road has been refreshed. The outcome is then read
 * from recording_cars under the object's id, which shows the driver or crash count that reached
 * the object itself.
 */
#include "tests/traffic/cars/car_objects.h"

TEST_F(TrafficCarObjects, DeletingTheTrafficDestroysShownAndParkedObjects) {
    TrafficCar* shown = typedCar(150.0f);
    net->road(0)->refresh();
    ResourceRef& shownObject = ref(shown->object.getResource());
    ResourceRef& parked = ref(object(carTypeRecord, false, root));
    net->container.parkCarObject(carTypeRecord->id, parked);
    int id = shown->identifier();
    net->container.deleteTraffic();
    EXPECT_EQ(recording_cars[shownObject.id()].driver, 0);
    EXPECT_EQ(recording_cars[parked.id()].driver, 0);
    // The handles are read after the flush because queued destruction is carried out here; the
    // driver links are already 0 before it.
    world_game.flushQueues();
    EXPECT_EQ(shownObject.getResource(), nullptr);
    EXPECT_EQ(parked.getResource(), nullptr);
    EXPECT_EQ(TrafficCar::fromIdentifier(id), nullptr);
    ResourceRef out;
    EXPECT_FALSE(net->container.takeParkedObject(carTypeRecord->id, out));
    // Active tracks stay; the next car finds the idle driver at record 0.
    EXPECT_EQ(net->track(0)->active, 1);
    EXPECT_EQ(net->container.idleDriver, net->container.cars.at(0));
    EXPECT_NE(net->road(0)->spawnCar(1.0f, 2.6f, 3.0f, 2.0f), nullptr);
}

TEST_F(TrafficCarObjects, AHaltedCrossingParksTheCarsOfACarTypeInsideIt) {
    TrafficCar* car = typedCar(150.0f);
    net->road(0)->refresh();
    ResourceRef& made = ref(car->object.getResource());
    TrafficPathPosition across{};
    across.element = net->centre();
    across.segment = &net->centre()->paths[0].segment;
    across.index = 0;
    car->message(TRAFFIC_MSG_NEXT, &across); // its way through is granted
    net->container.clock = 0.5f;
    net->centre()->halt(10.0f);
    EXPECT_EQ(net->track(0)->cars.first, nullptr);
    // Parking moves the object from its old parent to the container's instance and gives it to the
    // idle driver, so no live car still commands it.
    EXPECT_EQ(made.getResource()->parentRecord(), net->container.instance.getResource());
    EXPECT_EQ(recording_cars[made.id()].driver, net->container.idleDriver->identifier());
    ResourceRef out;
    EXPECT_TRUE(net->container.takeParkedObject(carTypeRecord->id, out));
}

TEST_F(TrafficCarObjects, ACarThatCannotStopForAnObstacleTellsItsObjectItCrashed) {
    TrafficCar* car = typedCar(58.0f);
    net->road(0)->refresh();
    ASSERT_NE(car->object.getResource(), nullptr);
    ResourceRef obstacle;
    net->container.noteObstacleContact(&net->road(0)->face, obstacle, Vector3{60.0f, 0.0f, 0.0f},
                                       Vector3{}, 2.0f);
    car->gap = 0.1f;
    car->speed = 15.0f;
    car->objectTime = 0.0f;
    car->updateTime = 0.0f;
    // Clock 0.1 against an updateTime of 0 gives a step of 0.1 s, in which 15 m/s covers about 1.5
    // m.
    net->container.clock = 0.1f;
    net->road(0)->refresh();
    net->container.update(0.1f);
    EXPECT_EQ(recording_cars[car->object.id()].crashes, 1);
    // An empty warning list ends in the listEnd marker, not null; update has taken the car off
    // again after reporting the crash once.
    EXPECT_EQ(net->container.warnings, net->container.listEnd<TrafficCar>());
}
