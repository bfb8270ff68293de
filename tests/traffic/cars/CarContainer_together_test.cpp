// The traffic manager and its cars working together over a minute of
// frames on a city grid with two light crossings, every element bound to an
// object and every car of the recording car type.
#include "tests/traffic/cars/car_objects.h"
#include "tests/traffic/road_fixtures.h"

#include "platform/sys_text.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

// Seconds per frame: 3000 frames of 0.02 s make the 60 s that the test runs.
constexpr float kFrame = 0.02f;

// Gap between two cars on one track. Distances count down towards the end of the path, so the car
// behind has the larger one. With distances 60 and 20, a front extent of 1 and a rear extent of 3,
// the gap is (60 - 1) - (20 + 3) = 36 m; a negative result means overlap.
float clearance(TrafficCar* behind, TrafficCar* ahead) {
    return behind->distance - behind->frontExtent - (ahead->distance + ahead->rearExtent);
}

} // namespace

class CarContainerTogether : public TrafficWorldTest {
public:
    void SetUp() override {
        TrafficWorldTest::SetUp();
        container = std::make_unique<CarContainer>();
        ASSERT_EQ(load_road_fixture(*container, "city3.bin"), 1);
        container->setup(0.0f);
        Resource* plain = typeWith(new RecordingType);
        auto bind = [&](int kind, int count) {
            for (int i = 0; i < count; ++i) {
                ResourceRef& handle = ref(object(plain, false, root));
                char text[32];
                // The first number picks the kind of element (1 road, 2 crossing, 3 light
                // crossing) and the last is its index in the container's list for that kind.
                sys_snprintf(text, int(sizeof(text)), "%d;9,%d", kind, i);
                ASSERT_NE(container->attachObject(text, handle), nullptr);
            }
        };
        bind(1, container->roads.size());
        bind(2, container->crossings.size());
        bind(3, container->lightCrossings.size());
        carType = typeWith(new RecordingCarType);
    }
    void TearDown() override {
        // The container goes first, while the world set up by the base class still stands.
        container.reset();
        TrafficWorldTest::TearDown();
    }

    Resource* carType = nullptr;
    std::unique_ptr<CarContainer> container;
};

TEST_F(CarContainerTogether, AMinuteOfTrafficKeepsLanesGapsLampsAndObjectsInOrder) {
    // A fixed seed makes the choice of crossings repeat from run to run with the same library.
    std::srand(21);
    ASSERT_EQ(container->lightCrossings.size(), 2);
    int made = 0;
    // A spawn can return null when it finds no place, so the tries are capped at 200; too few cars
    // then fail the assertion below instead of looping forever.
    for (int tries = 0; made < 20 && tries < 200; ++tries) {
        TrafficCrossing* crossing =
            container->crossings.at(std::rand() % container->crossings.size());
        TrafficCar* car = container->spawnCarNear(crossing->centre, 0.0f, 1.0f, 2.6f, 3.0f, 2.0f);
        if (car != nullptr) {
            // The type is bound after the spawn but before the first refresh, the point at which a
            // car gets its object.
            car->carType.bind(carType);
            car->colour = 0xff0000ffu;
            ++made;
        }
    }
    ASSERT_EQ(made, 20);
    TrafficRoad* resting = container->roads.at(0);
    std::map<std::pair<TrafficCar*, TrafficCar*>, float> clearances;
    std::map<TrafficCar*, MessageReceiver*> nextBefore;
    int granted = 0;
    int parkedWhileResting = 0;
    int shownAfterRest = 0;
    float t = 0.0f;
    for (int frame = 0; frame < 3000; ++frame) {
        t += kFrame;
        // For these ten seconds road 0 is not refreshed, as if out of view. The checks leave a
        // second's margin at both ends, since a track switches off about 0.5 s after its last
        // refresh.
        bool rest = t > 20.0f && t < 30.0f;
        container->clock = t;
        for (int r = 0; r < container->roads.size(); ++r) {
            if (!(rest && container->roads.at(r) == resting)) {
                container->roads.at(r)->refresh();
            }
        }
        container->update(t);

        int moving = 0;
        int active = 0;
        for (int i = 0; i < container->tracks.size(); ++i) {
            TrafficTrack* track = container->tracks.at(i);
            active += track->active;
            for (TrafficCar* car = track->cars.first; car != nullptr; car = car->behind) {
                if (car->behind != nullptr) {
                    auto pair = std::make_pair(car->behind, car);
                    float now = clearance(car->behind, car);
                    auto before = clearances.find(pair);
                    // A pair seen for the first time sets its own floor. Later the gap may shrink
                    // to 2 m but no further, and a gap already below 2 m may not shrink at all: 5
                    // m may become 2 m, while 1.2 m must stay at least 1.2 m, less the tolerance.
                    float floor =
                        before != clearances.end() ? std::fmin(before->second, 2.0f) : now;
                    EXPECT_GE(now, floor - 0.001f) << "frame " << frame;
                    clearances[pair] = now;
                }
                if (car->object.getResource() != nullptr) {
                    // Measured in the horizontal plane only: the front point may swing at most 1.5
                    // m from the middle of the path.
                    Vector3 centre = car->current.pointAt(car->distance, 0.0f);
                    float off =
                        std::hypot(car->frontPoint.x - centre.x, car->frontPoint.z - centre.z);
                    EXPECT_LE(off, 1.5f) << "frame " << frame;
                }
                if (track->road == resting && rest && t > 21.0f) {
                    // Counted as well as checked, because the expectation alone would also hold if
                    // no car ever stood on this road.
                    parkedWhileResting += car->object.getResource() == nullptr ? 1 : 0;
                    EXPECT_EQ(car->object.getResource(), nullptr) << "frame " << frame;
                }
                if (track->road == resting && t > 31.0f && car->moving != 0) {
                    shownAfterRest += car->object.getResource() != nullptr ? 1 : 0;
                }
            }
        }
        for (int i = 0; i < container->cars.usedCount(); ++i) {
            TrafficCar* car = container->cars.at(i);
            if (car->pooled != 0 || car->list == nullptr) {
                continue;
            }
            moving += car->moving;
            MessageReceiver* next = car->next.element;
            // Must be worked out before the map entry is overwritten. A car not yet in the map
            // reads as null, so its first next element counts as new.
            bool fresh = next != nullptr && nextBefore[car] != next;
            nextBefore[car] = next;
            for (int l = 0; fresh && l < container->lightCrossings.size(); ++l) {
                TrafficLightCrossing* light = container->lightCrossings.at(l);
                if (next != static_cast<MessageReceiver*>(light)) {
                    continue;
                }
                ++granted;
                // A newly granted way over a light crossing must start from an arm whose phase is
                // the current one, and outside the all-stop time.
                int from = light->paths[car->next.index].fromArm;
                EXPECT_EQ(light->armPhases[from], light->currentPhase) << "frame " << frame;
                EXPECT_EQ(light->allStopLeft, 0.0f) << "frame " << frame;
            }
        }
        // The library keeps running totals; both are compared with a fresh count over all tracks
        // and cars in every frame.
        EXPECT_EQ(traffic_active_tracks(), active);
        EXPECT_EQ(traffic_moving_cars(), moving);
        // Stops at the first bad frame, so that one fault is not reported again for the thousands
        // that follow.
        if (HasFailure()) {
            break;
        }
    }
    // These totals prove that the checks inside the loop really met their cases.
    EXPECT_GT(granted, 0);
    EXPECT_GT(parkedWhileResting, 0);
    EXPECT_GT(shownAfterRest, 0);
    // One show for each of the 20 cars would give 20, so a larger number means that some car was
    // shown again after parking.
    EXPECT_GT(traffic_shows(), 20);
}
