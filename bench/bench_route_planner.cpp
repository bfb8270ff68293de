// The route planner: CarContainer::route with both ends on their crossings
// over 1000 seeded pairs of crossing centres, one route an iteration, beside
// Boost Graph's astar_search over an adjacency list of the same crossings and
// weights with the straight-line estimate, its path read from the
// predecessor map. The networks are roadnetwrite-made random grids of
// 10 x 10 and 30 x 30 crossings. The counter "disagree" counts pairs whose
// costs (ours from the planner's search, Boost's distance) differ by more
// than a relative 1e-5 or where one finds a way and the other none.
#include "traffic/CarContainer.h"
#include "traffic/RouteSearch.h"

#include "tests/fixtures/boost_road_graph.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPairs = 1000;

struct Network {
    explicit Network(const char* name) {
        void* data = nullptr;
        std::string path = std::string(VARNOK_BENCH_ROADS) + "/" + name;
        int length = sys_file_read_all(path.c_str(), &data);
        loaded = length > 0 && container.loadNetwork(data, length) == 1;
        sys_free(data);
        container.setup(0.0f);
        peer = std::make_unique<BoostRoadGraph>(container);
        pairs = peer->seededPairs(kPairs, 7);
    }
    CarContainer container;
    bool loaded = false;
    std::unique_ptr<BoostRoadGraph> peer;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
};

Network& network(int size) {
    static Network small("grid10.bin");
    static Network large("grid30.bin");
    return size == 10 ? small : large;
}

int disagreements(Network& net) {
    int count = 0;
    for (const auto& [s, g] : net.pairs) {
        TrafficCrossing* cs = net.peer->crossings[s];
        TrafficCrossing* cg = net.peer->crossings[g];
        RouteSearch search(net.container, RouteGoal{cg, cg, 0.0f, 0.0f, false});
        search.seed(cs, 0.0f);
        search.resetCosts();
        double ours = search.run() >= 0 ? search.goalCost() : -1.0;
        double theirs = net.peer->search(s, g);
        bool found = theirs >= 0;
        if ((ours >= 0) != found || (found && std::fabs(ours - theirs) > 1e-5 * theirs)) {
            ++count;
        }
    }
    return count;
}

void BM_Ours(benchmark::State& state) {
    Network& net = network(int(state.range(0)));
    if (!net.loaded) {
        state.SkipWithError("road network not loaded");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [s, g] = net.pairs[i++ % kPairs];
        TrafficPath* route = net.container.route(net.peer->crossings[s]->centre,
                                                 net.peer->crossings[g]->centre, 1, 1);
        benchmark::DoNotOptimize(route);
        delete route;
    }
    state.counters["disagree"] = disagreements(net);
}

void BM_Boost(benchmark::State& state) {
    Network& net = network(int(state.range(0)));
    if (!net.loaded) {
        state.SkipWithError("road network not loaded");
        return;
    }
    std::vector<std::size_t> path;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [s, g] = net.pairs[i++ % kPairs];
        double cost = net.peer->search(s, g, &path);
        benchmark::DoNotOptimize(cost);
        benchmark::DoNotOptimize(path.data());
    }
}

BENCHMARK(BM_Ours)->Arg(10)->Arg(30);
BENCHMARK(BM_Boost)->Arg(10)->Arg(30);

} // namespace

BENCHMARK_MAIN();
