// One frame of the resource engine's per-frame work (processLoads,
// processUpdates and the budget pass) over 50,000 MESH records, of which
// 1,000 have been idle for more than 32 frames while the vertex count is
// over its budget, beside a textbook LRU (std::list plus std::unordered_map)
// that marks the same idle records and evicts as many from its tail.
#include "resources/Resource.h"
#include "resources/ResourceBudgets.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourceServices.h"
#include "resources/ResourceStatistics.h"
#include "resources/world_frame_counter.h"

#include <benchmark/benchmark.h>
#include <list>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kRecords = 50000;
constexpr int kIdle = 1000;
constexpr uint32_t kFrame = 1000;

class BenchMesh : public Resource {
public:
    explicit BenchMesh(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}
    int unload(int) override {
        setLoaded(0);
        return 0;
    }
};

Resource* bench_factory(const ResourceDescriptor& descriptor, const Bound*, uint32_t) {
    return new BenchMesh(descriptor);
}

struct World {
    std::vector<Resource*> idle;

    World() {
        res_set_type_factory(UC_MESH, bench_factory);
        res_services.meshVertexCount = [] { return res_budgets.vertexMax; };
        res_engine.init();
        world_frame_counter = kFrame;
        ResourceDescriptor top;
        top.type = UC_MESH;
        top.id = 1 << 16 | 1;
        Resource* parent = res_engine.createChild(top.id, 0, top, nullptr, 0, nullptr);
        parent->setLoaded(1);
        res_engine.touch(parent);
        for (int n = 0; n < kRecords; ++n) {
            ResourceDescriptor descriptor;
            descriptor.type = UC_MESH;
            descriptor.id = 1 << 16 | static_cast<uint32_t>(n + 2);
            Resource* record =
                res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, parent);
            record->setLoaded(1);
            if (n < kIdle) {
                record->lastUsed = kFrame - 40;
                idle.push_back(record);
            } else {
                res_engine.touch(record);
            }
        }
    }
    // The idle records back in the loaded list, as the frame found them.
    void reload() {
        for (Resource* record : idle) {
            record->setLoaded(1);
        }
    }
};

World& world() {
    static World instance;
    return instance;
}

void BM_EngineFrame(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.reload();
        state.ResumeTiming();
        res_engine.processLoads();
        res_engine.processUpdates();
    }
    state.counters["unloaded"] = static_cast<double>(res_statistics.unloaded);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

struct Entry {
    int id;
    uint32_t lastUsed;
    bool idle;
};

void BM_TextbookLru(benchmark::State& state) {
    std::list<Entry> order; // most recently used at the front
    std::unordered_map<int, std::list<Entry>::iterator> index;
    auto fill = [&] {
        order.clear();
        index.clear();
        for (int n = kRecords - 1; n >= 0; --n) {
            order.push_front({n, n < kIdle ? kFrame - 40 : kFrame, false});
            index[n] = order.begin();
        }
        // The idle ones are the least recently used: at the tail.
        for (int n = kIdle - 1; n >= 0; --n) {
            order.splice(order.end(), order, index[n]);
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        for (int n = 0; n < kIdle; ++n) {
            auto found = index.find(n);
            if (kFrame - found->second->lastUsed > 8) {
                found->second->idle = true;
            }
        }
        for (int n = 0; n < kIdle; ++n) {
            index.erase(order.back().id);
            order.pop_back();
        }
        benchmark::DoNotOptimize(order.size());
    }
}
BENCHMARK(BM_TextbookLru)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
