#pragma once

#include "tests/traffic/cars/car_network.h"
#include "tests/traffic/cars/recording_car.h"
#include "tests/world/WorldTest.h"

#include "traffic/traffic_statistics.h"

#include <memory>

// A world with a world root (the parent of the traffic manager's instance),
// the recorded cars and the traffic counters emptied.
class TrafficWorldTest : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        recording_cars.clear();
        world_traffic_statistics = TrafficStatistics();
        root = record(UC_IGAME);
        world_root.bind(root);
    }
    void TearDown() override {
        world_root.release();
        WorldTest::TearDown();
    }

    Resource* root = nullptr;
};

// A road object bound to road 0 of the two-arm network, and a car type of
// the recording car.
class TrafficCarObjects : public TrafficWorldTest {
public:
    void SetUp() override {
        TrafficWorldTest::SetUp();
        net = std::make_unique<CarNetwork>();
        carType = new RecordingCarType;
        carTypeRecord = typeWith(carType);
        roadObject = object(typeWith(new RecordingType), false, root);
        roadRef.bind(roadObject);
        ASSERT_NE(net->container.attachObject("1;3,0", roadRef), nullptr);
    }
    void TearDown() override {
        net.reset();
        roadRef.release();
        TrafficWorldTest::TearDown();
    }
    // A car of the recording type standing on track 0 at distance d.
    TrafficCar* typedCar(float d) {
        TrafficCar* car = net->carAt(0, d);
        car->carType.bind(carTypeRecord);
        car->colour = 0xff112233u;
        return car;
    }

    std::unique_ptr<CarNetwork> net;
    RecordingCarType* carType = nullptr;
    Resource* carTypeRecord = nullptr;
    Resource* roadObject = nullptr;
    ResourceRef roadRef;
};
