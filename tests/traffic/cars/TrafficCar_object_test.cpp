/*
 * Follows a car's object through its life: made when the road comes into view, driven by commands
 * on each update, parked when the road is no longer refreshed, and taken from the pool when it is
 * needed again. The recording car type stores what reaches each object under its resource id, and
 * the tests compare that with the car's own numbers. Refresh switches the track on and shows the
 * object, while update moves time on, drives it and parks it. The last two tests work on the pool
 * and on the show step directly.
 */
#include "tests/traffic/cars/car_objects.h"

#include "resources/InstanceResource.h"

#include <cmath>
#include <cstdio>

TEST_F(TrafficCarObjects, AShowCreatesTheCarObjectUnderTheRoadAndDrivingItSendsItsCommands) {
    TrafficCar* car = typedCar(50.0f);
    EXPECT_EQ(car->object.getResource(), nullptr); // the track is idle
    net->road(0)->refresh();                       // in view: go, and shown
    Resource* made = car->object.getResource();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentRecord(), roadObject);
    ASSERT_NE(made->alias, nullptr);
    EXPECT_STREQ(made->alias, "traffic_car");
    RecordedCar& seen = recording_cars[made->id];
    // Creation parameters are the front point, the heading and two zeros. The heading is taken
    // from front to rear, and the text must match exactly, down to three decimals.
    char text[160];
    std::snprintf(
        text, sizeof(text), "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f", double(car->frontPoint.x),
        double(car->frontPoint.y), double(car->frontPoint.z),
        double(std::atan2(car->rearX - car->frontPoint.x, car->rearZ - car->frontPoint.z)), 0.0,
        0.0);
    EXPECT_EQ(seen.params, text);
    EXPECT_EQ(seen.driver, car->identifier());
    EXPECT_EQ(seen.colour, 0xff112233u);
    EXPECT_EQ(traffic_shown_cars(), 1);
    EXPECT_EQ(traffic_shows(), 1);

    net->container.update(0.1f);
    EXPECT_EQ(seen.extentQueries, 2);
    // Extents are measured from the axles, not from the centre. Half the axle distance of 2.6 is
    // 1.3, so a body reaching 3.2 m forward of the centre leaves 1.9 m beyond the front axle, and
    // one reaching 1.5 m back gives 2.8 m behind the front point.
    EXPECT_NEAR(car->frontExtent, 3.2f - 1.3f, 1e-5f);
    EXPECT_NEAR(car->rearExtent, 1.3f + 1.5f, 1e-5f);
    EXPECT_NEAR(car->halfWidth, 0.9f, 1e-6f);
    EXPECT_NEAR(car->axleDistance, 2.6f, 1e-6f);
    ASSERT_EQ(seen.packs.size(), 1u);
    ASSERT_EQ(seen.commands.size(), 4u);
    Vector3 back{car->rearX - car->frontPoint.x, 0.0f, car->rearZ - car->frontPoint.z};
    back.normalize();
    float v[6] = {};
    // The velocity is parsed rather than compared as text, since its last decimal may round
    // differently; the tolerance of 0.0015 allows for that.
    ASSERT_EQ(std::sscanf(seen.commands[0].c_str(), "setvel %f,%f,%f,%f,%f,%f", &v[0], &v[1], &v[2],
                          &v[3], &v[4], &v[5]),
              6);
    // The vector runs from front to rear, so it is negated to give the direction of travel.
    const float expected[6] = {-car->speed * back.x, 0.0f, -car->speed * back.z, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[i], expected[i], 0.0015f);
    }
    EXPECT_EQ(seen.commands[1].rfind("setsteer ", 0), 0u);
    // The wheels turn by the way covered in the 0.1 s step, with a negative sign for driving
    // forward.
    std::snprintf(text, sizeof(text), "addroll %.3f", double(-(0.1f * car->speed)));
    EXPECT_EQ(seen.commands[2], text);
    EXPECT_EQ(seen.commands[3].rfind("setpitch ", 0), 0u);
    // The centre lies half the axle distance behind the front point.
    EXPECT_NEAR(seen.packs[0].x, car->frontPoint.x + back.x * 1.3f, 1e-3f);
    EXPECT_NEAR(seen.packs[0].z, car->frontPoint.z + back.z * 1.3f, 1e-3f);
    // The rear point is one axle distance behind the front.
    EXPECT_NEAR(std::hypot(car->rearX - car->frontPoint.x, car->rearZ - car->frontPoint.z), 2.6f,
                1e-4f);

    // The object's bound: a sphere of radius 3 between the axles.
    const Bound& bound = static_cast<InstanceResource*>(made)->bound;
    EXPECT_EQ(bound.mode, BOUND_SPHERE);
    EXPECT_EQ(bound.extent.x, 3.0f);
    EXPECT_NEAR(bound.center.x, seen.packs[0].x, 1e-3f);
    EXPECT_NEAR(bound.center.z, seen.packs[0].z, 1e-3f);

    // At most once per clock time, whoever asks.
    car->driveObject();
    // A second call at the same clock time adds nothing; the next update brings another four
    // commands, making eight.
    EXPECT_EQ(seen.commands.size(), 4u);
    net->container.update(0.2f);
    EXPECT_EQ(seen.commands.size(), 8u);
    // The body is measured on the first drive only, and later updates use the stored extents.
    EXPECT_EQ(seen.extentQueries, 2);
}

TEST_F(TrafficCarObjects, AnObjectParksWhenItsRoadLeavesTheViewAndShowsAgainFromThePool) {
    TrafficCar* car = typedCar(150.0f);
    net->road(0)->refresh();
    Resource* made = car->object.getResource();
    ASSERT_NE(made, nullptr);
    std::uint32_t id = made->id;
    // No more refreshes: 0.5 s later the track switches off and the car parks.
    float t = 0.0f;
    // Forty steps of 0.02 s cover 0.8 s, enough for the 0.5 s delay, and the limit ends the loop
    // if parking never happens.
    for (int i = 0; i < 40 && car->object.getResource() != nullptr; ++i) {
        t += 0.02f;
        net->container.update(t);
    }
    EXPECT_EQ(car->object.getResource(), nullptr);
    EXPECT_EQ(made->parentRecord(), net->container.instance.getResource());
    RecordedCar& seen = recording_cars[id];
    EXPECT_EQ(seen.driver, net->container.idleDriver->identifier());
    ASSERT_FALSE(seen.packs.empty());
    // A parked object is not destroyed but sent far below the world, where the idle driver also
    // stands.
    EXPECT_EQ(seen.packs.back().y, -10000.0f);
    EXPECT_EQ(traffic_shown_cars(), 0);
    EXPECT_EQ(traffic_parks(), 1);

    // In view again: the parked object comes back; nothing new is made.
    net->container.update(t + 0.02f);
    net->road(0)->refresh();
    ASSERT_NE(car->object.getResource(), nullptr);
    EXPECT_EQ(car->object.id(), id);
    EXPECT_EQ(made->parentRecord(), roadObject);
    EXPECT_EQ(seen.driver, car->identifier());
    // The colour is sent on every show, because an object from the pool may have belonged to
    // another car of the same type.
    EXPECT_EQ(seen.colourCalls, 2);
    EXPECT_EQ(traffic_shows(), 2);
    int children = 0;
    for (Resource* r = roadObject->firstChild(); r != nullptr; r = r->nextSibling()) {
        ++children;
    }
    // A single child shows that the object was moved back under the road and no second one was
    // made beside it.
    EXPECT_EQ(children, 1);
}

TEST_F(TrafficCarObjects, ParkedObjectsAreKeptByTheirWholeTypeId) {
    ResourceRef& a = ref(object(carTypeRecord, false, root));
    ResourceRef& b = ref(object(carTypeRecord, false, root));
    ResourceRef& c = ref(object(carTypeRecord, false, root));
    ResourceRef& d = ref(object(carTypeRecord, false, root));
    // 0x10005 and 0x20005 share a bucket.
    net->container.parkCarObject(0x10005u, a);
    net->container.parkCarObject(0x20005u, b);
    net->container.parkCarObject(0x20005u, c);
    net->container.parkCarObject(0x30007u, d);
    world_game.queueDestroy(c); // destroyed while parked
    world_game.flushQueues();
    ASSERT_EQ(c.getResource(), nullptr);
    ResourceRef out;
    // Two objects were parked under this id but one is dead, so the take must pass over the empty
    // handle of c and hand out b.
    ASSERT_TRUE(net->container.takeParkedObject(0x20005u, out));
    EXPECT_EQ(out.id(), b.id());
    EXPECT_FALSE(net->container.takeParkedObject(0x20005u, out)); // c is gone
    ASSERT_TRUE(net->container.takeParkedObject(0x10005u, out));
    EXPECT_EQ(out.id(), a.id());
    EXPECT_FALSE(net->container.takeParkedObject(0x10005u, out));
    // Nothing was ever parked under this id, and neither the ids that share its low digits nor the
    // object still waiting under 0x30007 may answer for it.
    EXPECT_FALSE(net->container.takeParkedObject(0x30005u, out));
    ASSERT_TRUE(net->container.takeParkedObject(0x30007u, out));
    EXPECT_EQ(out.id(), d.id());
}

TEST_F(TrafficCarObjects, AShowUnderWayStartsNoOtherAndAMissingBoundObjectShowsNothing) {
    TrafficCar* car = typedCar(50.0f);
    // A nonzero guard stands for a show already running, so the refresh must leave the car without
    // an object.
    car->showGuard = 1000;
    net->road(0)->refresh();
    EXPECT_EQ(car->object.getResource(), nullptr);
    car->showGuard = 0;
    ResourceRef gone; // a bound object that does not exist shows nothing
    EXPECT_EQ(car->syncObject(gone), 0);
    EXPECT_EQ(car->object.getResource(), nullptr); // a park of nothing
    EXPECT_EQ(car->syncObject(roadRef), 1);
    EXPECT_NE(car->object.getResource(), nullptr);
    // Neither the guarded attempt nor the one with the missing bound object counts as a show.
    EXPECT_EQ(traffic_shows(), 1);
}
