// Traffic frames on a roadnetwrite-made random 10 x 10 grid with 50, 200 and
// 1000 cars without objects, every road refreshed each frame (all tracks in
// view, so every car moves with the full model): one frame is
// CarContainer::update at 0.02 s plus one CarContainer::route between two
// seeded crossing centres. Beside it, a plain baseline of the same cars in
// one std::vector per track under the same free-distance, spacing and
// acceleration rules (no messages, events or crossings: a car that reaches
// its stop point goes round to its track's entry), plus Boost Graph's
// astar_search over the same crossings for the same pair.
#include "traffic/CarContainer.h"
#include "traffic/TrafficRoad.h"
#include "traffic/traffic_statistics.h"

#include "tests/fixtures/boost_road_graph.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Each run builds a Traffic scene, which loads the network, spawns the cars and then copies every
// track's linked car list into a PlainTrack, so both benchmarks start from the same cars. BM_Ours
// steps the container itself; BM_Baseline steps only the copies through plain_step. Both walk the
// same seeded pair list, so iteration i asks both route searches for the same two crossings. A
// scene whose loaded is false has no peer and no pairs, so each benchmark has to test it before
// its loop.
constexpr float kFrame = 0.02f;
constexpr int kPairs = 1000;

// The baseline's car: what the rules read.
struct PlainCar {
    float distance;
    float speed;
    float maximumSpeed;
    float acceleration;
    float frontExtent;
    float rearExtent;
    float gap;
};

struct PlainTrack {
    float length;
    std::vector<PlainCar> cars; // nearest the stop point first
};

// Distances count down towards the track's end. Cars are stepped front to back in place, so car i
// measures against where car i - 1 stands after its own move in this step, not before it.
void plain_step(PlainTrack& track, float dt) {
    std::vector<PlainCar>& cars = track.cars;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        PlainCar& car = cars[i];
        // The room from the car's front to a point 3 units before the track's end: distance 50 and
        // frontExtent 2.5 leave 44.5.
        float f0 = car.distance - car.frontExtent - 3.0f;
        float free = f0;
        // A negative u means no car ahead; w then stays 0 and the car plans to stand still at the
        // stop point.
        float u = -1.0f;
        if (i > 0) {
            const PlainCar& ahead = cars[i - 1];
            // The spacing grows with speed above 2: speed 10 and gap 2 give (8 * 0.5 + 1) * 2 =
            // 10. At speed 2 or below it is a single gap.
            float spacing = (std::max(car.speed - 2.0f, 0.0f) * 0.5f + 1.0f) * car.gap;
            free = std::min(free, car.distance - (ahead.distance + ahead.rearExtent) -
                                      car.frontExtent - spacing);
            u = ahead.speed;
        }
        // A car already too close stays where it is: a negative free would move it backwards, and
        // u = 0 brings its speed down to 0.
        if (free < 0.0f) {
            free = 0.0f;
            u = 0.0f;
        }
        float w = 0.0f;
        if (u >= 0.0f) {
            // The speed the car may still have on reaching its free point: no more than the car
            // ahead, and no more than it can brake away before the stop point. With acceleration 2
            // and 9 units of room that limit is sqrt(36) = 6. The test keeps a negative room out
            // of the square root when f0 itself is negative.
            float room = f0 - free;
            w = std::min(u, room > 0.0f ? std::sqrt(2.0f * car.acceleration * room) : 0.0f);
        }
        // Seconds until top speed. From 8 to 10 at acceleration 2 it is 1 s, so a 0.02 s step only
        // accelerates: m = (0.02 + 8) * 0.02 = 0.1604 and vmax = 8.04. The other branch
        // accelerates for rise and cruises for the rest.
        float rise = (car.maximumSpeed - car.speed) / car.acceleration;
        float m;
        float vmax;
        if (dt <= rise) {
            m = (dt * car.acceleration * 0.5f + car.speed) * dt;
            vmax = car.speed + dt * car.acceleration;
        } else {
            vmax = car.maximumSpeed;
            m = (dt - rise) * car.maximumSpeed +
                (car.maximumSpeed * car.maximumSpeed - car.speed * car.speed) * 0.5f /
                    car.acceleration;
        }
        float moved = free <= m ? free : m;
        // With room left after the move, the speed may be higher by what braking over that room
        // takes off. With w = 0, acceleration 2 and 4 units left, it is sqrt(16) = 4.
        if (free > m) {
            w = std::sqrt(w * w + 2.0f * car.acceleration * (free - m));
        }
        car.distance -= moved;
        car.speed = std::max(std::min(w, vmax), 0.0f);
    }
    // The first car, at its stop point, goes round to the entry.
    if (!cars.empty() && cars.front().distance - cars.front().frontExtent - 3.0f < 0.01f) {
        // Copied before the erase, which destroys the element.
        PlainCar first = cars.front();
        first.distance = track.length - first.rearExtent;
        cars.erase(cars.begin());
        // The entry is free when the last car's rear, plus the newcomer's front and gap, ends
        // short of the entry position. With an entry at 98 and 2 for each of the three, the last
        // car must be below 92. Otherwise the car goes back to the front, exactly at its stop
        // point, and tries again next step, which keeps the vector ordered.
        if (cars.empty() ||
            cars.back().distance + cars.back().rearExtent + first.frontExtent + first.gap <
                first.distance) {
            cars.push_back(first);
        } else {
            cars.insert(cars.begin(), first);
            cars.front().distance = first.frontExtent + 3.0f;
        }
    }
}

struct Traffic {
    explicit Traffic(int count) {
        void* data = nullptr;
        std::string path = std::string(VARNOK_BENCH_ROADS) + "/grid10.bin";
        int length = sys_file_read_all(path.c_str(), &data);
        loaded = length > 0 && container.loadNetwork(data, length) == 1;
        sys_free(data);
        container.setup(0.0f);
        if (!loaded) {
            return;
        }
        // Reseeded for each scene, so both benchmarks draw the same roads and top speeds for a
        // given count.
        std::srand(3);
        int roads = container.roads.size();
        // A spawn can fail, so the tries are capped at 50 per wanted car; made holds how many were
        // really placed and may stay below count.
        for (int tries = 0; made < count && tries < count * 50; ++tries) {
            TrafficRoad* road = container.roads.at(std::rand() % roads);
            if (TrafficCar* car = road->spawnCar(1.0f, 2.6f, 3.0f, 2.0f)) {
                // Top speeds run from 8.0 to 15.9 in steps of 0.1. They are set before the copy
                // below, so the baseline has them too.
                car->maximumSpeed = 8.0f + float(std::rand() % 80) * 0.1f;
                ++made;
            }
        }
        for (int i = 0; i < container.tracks.size(); ++i) {
            TrafficTrack* track = container.tracks.at(i);
            PlainTrack plainTrack{track->path.totalLength, {}};
            for (TrafficCar* car = track->cars.first; car != nullptr; car = car->behind) {
                plainTrack.cars.push_back({car->distance, car->speed, car->maximumSpeed,
                                           car->acceleration, car->frontExtent, car->rearExtent,
                                           car->gap});
            }
            plain.push_back(std::move(plainTrack));
        }
        peer = std::make_unique<BoostRoadGraph>(container);
        pairs = peer->seededPairs(kPairs, 7);
    }

    CarContainer container;
    bool loaded = false;
    int made = 0;
    float clock = 0.0f;
    std::vector<PlainTrack> plain;
    std::unique_ptr<BoostRoadGraph> peer;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
};

void BM_Ours(benchmark::State& state) {
    Traffic traffic(int(state.range(0)));
    if (!traffic.loaded) {
        state.SkipWithError("road network not loaded");
        return;
    }
    CarContainer& c = traffic.container;
    std::size_t i = 0;
    for (auto _ : state) {
        traffic.clock += kFrame;
        // Set before the refresh calls, so they and update find the same frame time in the
        // container.
        c.clock = traffic.clock;
        for (int r = 0; r < c.roads.size(); ++r) {
            c.roads.at(r)->refresh();
        }
        c.update(traffic.clock);
        const auto& [s, g] = traffic.pairs[i++ % kPairs];
        TrafficPath* route =
            c.route(traffic.peer->crossings[s]->centre, traffic.peer->crossings[g]->centre, 1, 1);
        benchmark::DoNotOptimize(route);
        // The caller owns the route; freeing it is part of the timed frame.
        delete route;
    }
    state.counters["cars"] = traffic.made;
    state.counters["moving"] = traffic_moving_cars();
    int onTracks = 0;
    for (int t = 0; t < c.tracks.size(); ++t) {
        for (TrafficCar* car = c.tracks.at(t)->cars.first; car != nullptr; car = car->behind) {
            ++onTracks;
        }
    }
    state.counters["onTracks"] = onTracks;
}

void BM_Baseline(benchmark::State& state) {
    Traffic traffic(int(state.range(0)));
    if (!traffic.loaded) {
        state.SkipWithError("road network not loaded");
        return;
    }
    // Kept outside the loop so that its storage can be reused from one search to the next.
    std::vector<std::size_t> path;
    std::size_t i = 0;
    for (auto _ : state) {
        for (PlainTrack& track : traffic.plain) {
            plain_step(track, kFrame);
        }
        const auto& [s, g] = traffic.pairs[i++ % kPairs];
        double cost = traffic.peer->search(s, g, &path);
        benchmark::DoNotOptimize(cost);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["cars"] = traffic.made;
}

BENCHMARK(BM_Ours)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
