/*
 * Runs the container's car handling on whole networks: joining a car to traffic, spawning cars
 * near a point, replacing a car caught in a halted crossing, and noting obstacles. Random choices
 * are seeded before each call that makes them, so a failure repeats. Cars made in a loop are
 * retired before the next round, because one left on a track could change what the following call
 * finds.
 */
#include "tests/traffic/cars/car_network.h"

#include "tests/fixtures/road_network_bytes.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// Cars drive towards smaller path distances, so the path's direction is negated. Height is dropped
// before normalising, which leaves a level unit vector.
Vector3 travel_direction(const TrafficPath& path, float s) {
    Vector3 t = path.directionAt(s);
    t.scale(-1.0f);
    t.y = 0.0f;
    t.normalize();
    return t;
}

// Turns a vector in the x/z plane and discards its height; an angle of pi turns (1, 0, 0) into
// (-1, 0, 0).
Vector3 turned(const Vector3& v, float angle) {
    return Vector3{v.x * std::cos(angle) - v.z * std::sin(angle), 0.0f,
                   v.x * std::sin(angle) + v.z * std::cos(angle)};
}

} // namespace

TEST(CarContainerJoin, ACarLinedUpWithATrackJoinsOthersAreToldWhereToHead) {
    LoadedNetwork net("grid3.bin");
    ASSERT_TRUE(net.loaded);
    CarContainer& c = net.container;
    // A straight track along x, the car near its low x end: the x range
    // index walks down from there.
    TrafficTrack* track = nullptr;
    for (int i = 0; i < c.tracks.size() && track == nullptr; ++i) {
        TrafficTrack* t = c.tracks.at(i);
        // The single straight segment keeps the direction the same along the whole track, and the
        // minimum length keeps both candidate points, 5 in from either end, well apart. The road's
        // flag must not be closed.
        if (t->path.count == 1 && t->path.segments[0].curved == 0 && t->path.totalLength > 30.0f &&
            std::fabs(t->path.segments[0].t0.x) > 0.99f && c.flagClosed(t->road->flagIndex) == 0) {
            track = t;
        }
    }
    ASSERT_NE(track, nullptr);
    float at = track->path.pointAt(5.0f).x < track->path.pointAt(track->path.totalLength - 5.0f).x
                   ? 5.0f
                   : track->path.totalLength - 5.0f;
    Vector3 t = travel_direction(track->path, at);
    Vector3 onTrack = track->path.pointAt(at);
    ResourceRef none;
    struct Row {
        const char* what;
        float angle;
        bool joins;
    };
    const Row rows[] = {
        {"lined up", 0.0f, true},
        {"30 degrees off: one metre along the track, no car", 0.5235988f, false},
        {"the wrong way: a point to head for", 3.1415927f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Vector3 d = turned(t, row.angle);
        // The probe point, half the axle distance ahead, lies on the track.
        Vector3 p{onTrack.x - d.x * 1.3f, onTrack.y, onTrack.z - d.z * 1.3f};
        Vector3 asked = p;
        Vector3 velocity{t.x * 4.0f, 0.0f, t.z * 4.0f};
        std::srand(2);
        TrafficCar* car =
            c.joinTraffic(&p, d, velocity, 0.0f, none, none, 0xff00ff00u, 1.0f, 2.6f, 3.0f, 2.0f);
        EXPECT_EQ(car != nullptr, row.joins);
        if (car != nullptr) {
            EXPECT_EQ(car->list, &track->cars);
            EXPECT_NEAR(car->distance, at, 0.01f);
            // The top speed is drawn at random, so only its range can be checked: about 19.4 to
            // 30.6.
            EXPECT_GE(car->maximumSpeed, 0.7f * 27.777779f);
            EXPECT_LE(car->maximumSpeed, 1.1f * 27.777779f);
            EXPECT_NEAR(car->speed, 4.0f, 1e-4f);
            EXPECT_EQ(car->colour, 0xff00ff00u);
            // A car that joins leaves the caller's point alone; the point is rewritten only to say
            // where to head.
            EXPECT_EQ(p.x, asked.x);
            car->retire();
        } else if (row.angle < 1.0f) {
            // The track direction t has length 1, so one metre along the track moves the point by
            // exactly t, not by the car's own heading.
            EXPECT_NEAR(p.x - asked.x, t.x, 1e-4f);
            EXPECT_NEAR(p.z - asked.z, t.z, 1e-4f);
        } else {
            EXPECT_TRUE(p.x != asked.x || p.z != asked.z);
        }
    }

    // A network without tracks has nothing to join.
    RoadNetworkBytes empty;
    empty.header(7, 0, 0, 0, 0);
    // This replaces the network in the same container. The call below uses t, a copied vector, and
    // no longer needs the track.
    ASSERT_EQ(c.loadNetwork(empty.bytes.data(), int(empty.bytes.size())), 1);
    Vector3 p{1.0f, 0.0f, 2.0f};
    EXPECT_EQ(c.joinTraffic(&p, t, Vector3{}, 0.0f, none, none, 0, 1.0f, 2.6f, 3.0f, 2.0f),
              nullptr);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 2.0f);
}

TEST(CarContainerSpawnNear, ActiveArmsArePreferredWhenSomeButNotAllAre) {
    StarNetwork n = CarNetwork::twoArms();
    n.arms = {{0, 1}, {1, 0}, {2, 1}};
    n.paths = {};
    CarNetwork net(n);
    std::set<TrafficTrack*> anywhere;
    for (int seed = 1; seed <= 12; ++seed) {
        std::srand(unsigned(seed));
        TrafficCar* car = net.container.spawnCarNear(Vector3{}, 0.0f, 1.0f, 2.6f, 3.0f, 2.0f);
        ASSERT_NE(car, nullptr);
        anywhere.insert(static_cast<TrafficTrack*>(car->current.element));
        car->retire();
    }
    // Shows that with no active track the choice really varies with the seed; without this, the
    // second loop could pass by always picking the same arm.
    EXPECT_GT(anywhere.size(), 1u);
    // One of three arms is now active, so each of the same twelve seeds must land on it.
    net.track(1)->activate();
    for (int seed = 1; seed <= 12; ++seed) {
        std::srand(unsigned(seed));
        TrafficCar* car = net.container.spawnCarNear(Vector3{}, 0.0f, 1.0f, 2.6f, 3.0f, 2.0f);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->current.element, net.track(1));
        car->retire();
    }
}

TEST(CarContainerHalt, ACarWithoutACarTypeHandsOverToOneSpawnedNearby) {
    StarNetwork n = CarNetwork::twoArms();
    n.arms = {{0, 1}, {1, 0}, {2, 1}};
    n.paths = {{0, 1, 30}, {2, 1, 30}};
    CarNetwork net(n);
    TrafficCar* inside = net.container.takeCar();
    // The values are set by hand to ones easy to recognise, because the test later looks for them
    // on the replacement.
    inside->frontExtent = 1.0f;
    inside->rearExtent = 3.0f;
    inside->gap = 2.0f;
    inside->maximumSpeed = 13.0f;
    inside->acceleration = 0.8f;
    inside->lateralOffset = 0.25f;
    inside->colour = 0xff445566u;
    TrafficCarArgument entering{inside, 0};
    net.centre()->message(TRAFFIC_MSG_ENTER, &entering);
    ASSERT_EQ(inside->list, &net.centre()->cars);
    TrafficCar* waiting = net.carAt(2, 30.0f); // no way through yet: stays
    // The identifier is taken before the halt, since the car is given up during it and only the
    // number can be asked about afterwards.
    int insideId = inside->identifier();
    std::srand(4);
    net.container.clock = 1.0f;
    net.centre()->halt(10.0f);
    EXPECT_EQ(TrafficCar::fromIdentifier(insideId), nullptr);
    EXPECT_EQ(net.centre()->cars.first, nullptr);
    EXPECT_EQ(waiting->list, &net.track(2)->cars);
    // The replacement, on an arm of the crossing (the one 100 m off is the
    // nearest to that distance here).
    TrafficCar* fresh = nullptr;
    // The replacement may stand on whichever arm was chosen, so all three are searched, leaving
    // out the car that was waiting before.
    for (int i = 0; i < 3; ++i) {
        for (TrafficCar* car = net.track(i)->cars.first; car != nullptr; car = car->behind) {
            if (car != waiting) {
                fresh = car;
            }
        }
    }
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->maximumSpeed, 13.0f);
    EXPECT_EQ(fresh->acceleration, 0.8f);
    EXPECT_EQ(fresh->lateralOffset, 0.25f);
    EXPECT_EQ(fresh->colour, 0xff445566u);
    TrafficPathRequest request{waiting, 0.0f, 2};
    // The crossing remains halted after the handover and refuses a path to the waiting car.
    EXPECT_EQ(net.centre()->message(TRAFFIC_MSG_PATH_REQUEST, &request), 0);
}

TEST(CarContainerObstacles, ContactsComeFromTheCrossingsOfTheObjectsElement) {
    CarNetwork net; // C at the origin; its arms run along +x (track 0) and -x (track 1)
    ResourceRef obstacle;
    auto contacts = [](MessageReceiver* element) {
        int n = 0;
        for (TrafficContact* c = element->contacts; c != nullptr; c = c->next) {
            ++n;
        }
        return n;
    };
    // The radius is 6, so contacts on C reach to 16 from the origin: 15 and 15.5 are inside, 18 is
    // outside.
    float radius = net.centre()->radius; // 6: the arm points
    // Inside radius + 10 of C: a contact on C; on track 0's line: one there.
    net.container.noteObstacleContact(&net.road(0)->face, obstacle,
                                      Vector3{radius + 9.0f, 0.0f, 0.0f}, Vector3{}, 2.0f);
    EXPECT_EQ(contacts(net.centre()), 1);
    EXPECT_EQ(contacts(net.track(0)), 1);
    EXPECT_EQ(contacts(net.track(1)), 0);
    // Noted again: still one contact per element.
    net.container.noteObstacleContact(&net.centre()->face, obstacle,
                                      Vector3{radius + 9.5f, 0.0f, 0.5f}, Vector3{}, 2.0f);
    EXPECT_EQ(contacts(net.centre()), 1);
    EXPECT_EQ(contacts(net.track(0)), 1);
    // Distance on the track counts from the arm point at 6, so x = 15.5 gives 9.5. The first note
    // would have given 9, which shows that the contact was moved and not just kept.
    EXPECT_NEAR(net.track(0)->contacts->distance, radius + 9.5f - 6.0f, 1e-3f);
    net.container.clearObstacle(obstacle);
    EXPECT_EQ(contacts(net.centre()), 0);
    EXPECT_EQ(contacts(net.track(0)), 0);
    // 12 m beyond the radius: not on C, but on the arm track still.
    net.container.noteObstacleContact(&net.road(0)->face, obstacle,
                                      Vector3{radius + 12.0f, 0.0f, 0.0f}, Vector3{}, 2.0f);
    EXPECT_EQ(contacts(net.centre()), 0);
    EXPECT_EQ(contacts(net.track(0)), 1);
    // Far to the side of everything: no contact, and no obstacle kept.
    net.container.clearObstacle(obstacle);
    net.container.noteObstacleContact(&net.road(0)->face, obstacle, Vector3{100.0f, 0.0f, 40.0f},
                                      Vector3{}, 2.0f);
    EXPECT_EQ(net.container.obstacles, nullptr);
    // An obstacle whose object is gone is purged.
    net.container.noteObstacleContact(&net.road(0)->face, obstacle,
                                      Vector3{radius + 12.0f, 0.0f, 0.0f}, Vector3{}, 2.0f);
    // The reference was never given an object, so the purge treats it as gone and takes its
    // contact off the track as well.
    net.container.purgeObstacles();
    EXPECT_EQ(net.container.obstacles, nullptr);
    EXPECT_EQ(contacts(net.track(0)), 0);
}
