/*
 * Checks the arithmetic and the bookkeeping of a single car: where it lies relative to nearby
 * paths, when it asks for or claims its way over a crossing, how long its identifier stays valid,
 * and how its neighbours are joined when it leaves. Distances run down to 0 at the end of a path,
 * so a smaller number is further ahead. The tests set the car's fields directly and call one
 * method at a time, without running frames.
 */
#include "tests/traffic/cars/car_network.h"

TEST(TrafficCar, PositionOnMeasuresTheCarOnItsOwnPathsAndNoOther) {
    CarNetwork net;
    TrafficCar* car = net.container.takeCar();
    TrafficPathPosition in = net.track(0)->position();
    TrafficPathPosition out = net.track(1)->position();
    TrafficPathPosition across{};
    across.element = net.centre();
    across.segment = &net.centre()->paths[0].segment;
    across.index = 0;
    TrafficPathPosition none{};
    car->previous = in;
    car->current = across;
    car->next = out;
    car->distance = 3.0f;
    struct Row {
        const TrafficPathPosition* a;
        const TrafficPathPosition* b;
        float expected;
    };
    // The second position is the one that follows the first, and is used when the first is not on
    // the car's way. With 3 m left of the 12 m crossing, the car is 9 m past the end of the
    // incoming track (3 - 12) and 203 m from the end of the outgoing one (3 + 200). A path leading
    // into the outgoing track ends 200 m earlier, which leaves 3.
    const Row rows[] = {
        {&across, nullptr, 3.0f},
        {&in, nullptr, 3.0f - 12.0f},
        {&out, nullptr, 3.0f + 200.0f},
        {&none, &across, 3.0f - 12.0f},
        {&none, &in, 3.0f - 12.0f - 200.0f},
        {&none, &out, 200.0f + 3.0f - 200.0f},
    };
    for (const Row& row : rows) {
        // A start value that no row expects, so an output left unwritten cannot pass.
        float d = -1000.0f;
        EXPECT_TRUE(car->positionOn(row.a, row.b, &d));
        EXPECT_NEAR(d, row.expected, 1e-4f);
    }
    float d = 0.0f;
    EXPECT_FALSE(car->positionOn(&none, &none, &d));
    EXPECT_FALSE(car->positionOn(&none, nullptr, &d));
}

TEST(TrafficCar, StepAsksForItsPathWhileFarAndClaimsItWhenNear) {
    CarNetwork net;
    net.centre()->activeCount = 1;
    TrafficCar* car = net.carAt(0, 50.0f);
    TrafficPathPosition across{};
    across.element = net.centre();
    across.segment = &net.centre()->paths[0].segment;
    across.index = 0;
    car->next = across;
    car->moving = 1;
    // At acceleration 1 the stopping way is 5 * 5 / 2 = 12.5 m, and the front extent of 1 makes it
    // 13.5: 50 m is far, the later 10 m is near.
    car->speed = 5.0f; // 12.5 m to stop, plus the front extent
    // Far: a request, refused while the path is blocked (the next path goes).
    net.centre()->pathStates[0].blockValue = 1001;
    EXPECT_TRUE(car->step());
    // A refusal clears the next position, so the test has to set it again before the following
    // step.
    EXPECT_EQ(car->next.element, nullptr);
    // Granted: claimed.
    car->next = across;
    net.centre()->pathStates[0].blockValue = 0;
    EXPECT_TRUE(car->step());
    EXPECT_EQ(car->next.element, net.centre());
    EXPECT_EQ(net.centre()->pathStates[0].claimCounter, 5);
    // Near: claimed outright, blocked or not.
    car->distance = 10.0f;
    net.centre()->pathStates[0].blockValue = 1001;
    EXPECT_TRUE(car->step());
    // Each claim adds 5, so the rise from 5 to 10 shows that a car too near to stop claims even a
    // blocked path.
    EXPECT_EQ(net.centre()->pathStates[0].claimCounter, 10);
    car->moving = 0;
    EXPECT_FALSE(car->step());
}

TEST(TrafficCar, IdentifiersStopResolvingWhenTheRecordGoes) {
    CarNetwork net;
    TrafficCar* car = net.carAt(0, 50.0f);
    int id = car->identifier();
    ASSERT_NE(id, 0);
    EXPECT_EQ(TrafficCar::fromIdentifier(id), car);
    // Retiring ends the identifier, unlinks the car from its track and gives its record back to
    // the pool.
    car->retire();
    EXPECT_EQ(TrafficCar::fromIdentifier(id), nullptr);
    EXPECT_EQ(net.track(0)->cars.first, nullptr);
    EXPECT_EQ(net.container.takeCar(), car); // the record is reused first

    // Loading again (and deleting the traffic) drops every identifier too.
    TrafficCar* other = net.carAt(0, 80.0f);
    int otherId = other->identifier();
    ASSERT_EQ(net.container.loadNetwork(net.bytes.data(), int(net.bytes.size())), 1);
    EXPECT_EQ(TrafficCar::fromIdentifier(otherId), nullptr);
    EXPECT_EQ(net.container.idleDriver, net.container.cars.at(0));
    // A freshly loaded network is set up before cars are placed on it, in the same order as in the
    // CarNetwork constructor.
    net.container.setup(0.0f);
    TrafficCar* third = net.carAt(0, 80.0f);
    int thirdId = third->identifier();
    net.container.deleteTraffic();
    EXPECT_EQ(TrafficCar::fromIdentifier(thirdId), nullptr);
    EXPECT_EQ(net.track(0)->cars.first, nullptr);
    EXPECT_EQ(net.container.idleDriver, net.container.cars.at(0));
    EXPECT_EQ(net.container.idleDriver->frontPoint.y, -10000.0f);
}

TEST(TrafficCar, ARetiringCarHandsItsFollowerToTheCarAhead) {
    CarNetwork net;
    TrafficCar* ahead = net.carAt(0, 20.0f);
    TrafficCar* middle = net.carAt(0, 60.0f);
    TrafficCar* behind = net.carAt(0, 100.0f);
    ASSERT_EQ(behind->leader, middle);
    // Set by hand so that both links name the retiring car and both have to be moved to the one
    // ahead.
    behind->previousLeader = middle;
    int occupied = net.track(0)->occupied;
    middle->retire();
    EXPECT_EQ(behind->leader, ahead);
    EXPECT_EQ(behind->previousLeader, ahead);
    EXPECT_EQ(ahead->behind, behind);
    EXPECT_EQ(middle->list, nullptr);
    EXPECT_EQ(middle->current.element, nullptr);
    // The car gives back what it took on entering: front 1, rear 3 and gap 2 make 6.
    EXPECT_EQ(net.track(0)->occupied, occupied - 6); // 49 to its track
    middle->retire();                                // off the network: nothing
    EXPECT_EQ(net.track(0)->occupied, occupied - 6);
}
