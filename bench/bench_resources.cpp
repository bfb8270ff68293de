// The resource handle's fast path and the engine's lookup beside their
// standard peers, on resource trees of 10k and 100k records: a fresh
// ResourceRef::getResource against std::weak_ptr::lock, and
// ResourceEngine::find of a cached id and of a missing id against
// std::unordered_map<uint32_t, Resource*>::find.
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourceRef.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Times resolving resource handles and finding records by id, each against a standard-library
// counterpart given the same random picks. The benchmarks that need records share one global tree
// and first call build() with the size they want; it does nothing if the tree already has that
// size, otherwise it deletes the old records and makes new ones. Building, picking and binding
// come before the timed loop and stay out of the figures. Pointers into the tree last only until a
// build() of another size.
constexpr int kHandles = 1024;
constexpr int kTopLevel = 100;
// The record number has 16 bits of the id and runs from 1 to this value, so it must not pass
// 65535.
constexpr int kPerPackage = 60000;

class BenchRecord : public Resource {
public:
    explicit BenchRecord(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}
};

Resource* bench_factory(const ResourceDescriptor& descriptor, const Bound*, uint32_t) {
    return new BenchRecord(descriptor);
}

// Package index in the high 16 bits, record number in the low 16, both from 1: n = 0 gives
// 0x00010001, n = 59999 gives 0x0001EA60 and n = 60000 starts the next package at 0x00020001.
uint32_t id_of(int n) {
    return static_cast<uint32_t>(n / kPerPackage + 1) << 16 |
           static_cast<uint32_t>(n % kPerPackage + 1);
}

// One tree of the wanted size at a time, with its records in an index and a
// map for the peers.
struct Tree {
    int size = 0;
    std::vector<Resource*> records;
    std::unordered_map<uint32_t, Resource*> map;

    void build(int wanted) {
        if (size == wanted) {
            return;
        }
        static bool started = false;
        if (!started) {
            res_set_type_factory(UC_TGAME, bench_factory);
            res_set_type_factory(UC_MESH, bench_factory);
            res_engine.init();
            started = true;
        }
        Resource* root = res_engine.root();
        // Asks for the first child anew each time, so the loop ends only because a deleted record
        // leaves root's child list.
        while (Resource* top = root->firstChild()) {
            delete top;
        }
        // Both still hold pointers to the deleted records at this point.
        records.clear();
        map.clear();
        std::vector<Resource*> tops;
        for (int n = 0; n < wanted; ++n) {
            ResourceDescriptor descriptor;
            descriptor.id = id_of(n);
            Resource* parent = nullptr;
            if (n < kTopLevel) {
                descriptor.type = UC_TGAME;
            } else {
                descriptor.type = UC_MESH;
                // The first 100 records are the parents and must exist before any mesh. The rest
                // go round them in turn: n = 100 goes under tops[0], n = 101 under tops[1], which
                // makes 99 meshes each in the 10k tree.
                parent = tops[n % kTopLevel];
            }
            Resource* record =
                res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, parent);
            if (n < kTopLevel) {
                tops.push_back(record);
            }
            records.push_back(record);
            map.emplace(record->id, record);
        }
        size = wanted;
    }
};

Tree tree;

// Reseeds on each call, so equal count and range give equal picks and both sides of a comparison
// touch the same positions in the same order. Picks may repeat; range must not be 0.
std::vector<int> random_picks(int count, int range) {
    std::vector<int> picks(count);
    std::srand(7);
    for (int& pick : picks) {
        pick = std::rand() % range;
    }
    return picks;
}

void BM_ResourceRef_FreshResolve(benchmark::State& state) {
    tree.build(static_cast<int>(state.range(0)));
    std::vector<int> picks = random_picks(kHandles, tree.size);
    std::vector<ResourceRef> handles(kHandles);
    for (int i = 0; i < kHandles; ++i) {
        handles[i].bind(tree.records[picks[i]]);
    }
    for (auto _ : state) {
        for (ResourceRef& handle : handles) {
            benchmark::DoNotOptimize(handle.getResource());
        }
    }
    state.SetItemsProcessed(state.iterations() * kHandles);
}
BENCHMARK(BM_ResourceRef_FreshResolve)->Arg(10000)->Arg(100000);

void BM_WeakPtr_Lock(benchmark::State& state) {
    int size = static_cast<int>(state.range(0));
    // The owners outlive the timed loop, so each lock() succeeds; the measured cost includes
    // dropping the shared_ptr again.
    std::vector<std::shared_ptr<int>> owners;
    owners.reserve(size);
    for (int n = 0; n < size; ++n) {
        owners.push_back(std::make_shared<int>(n));
    }
    std::vector<int> picks = random_picks(kHandles, size);
    std::vector<std::weak_ptr<int>> handles;
    for (int pick : picks) {
        handles.emplace_back(owners[pick]);
    }
    for (auto _ : state) {
        for (std::weak_ptr<int>& handle : handles) {
            std::shared_ptr<int> locked = handle.lock();
            benchmark::DoNotOptimize(locked.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kHandles);
}
BENCHMARK(BM_WeakPtr_Lock)->Arg(10000)->Arg(100000);

// Cycles through as many ids as the cache holds, all found before.
void BM_ResourceEngine_FindCached(benchmark::State& state) {
    tree.build(static_cast<int>(state.range(0)));
    std::vector<int> picks = random_picks(ResourceLookupCache::kNodes, tree.size);
    std::vector<uint32_t> ids;
    for (int pick : picks) {
        ids.push_back(tree.records[pick]->id);
        res_engine.find(ids.back(), 0);
    }
    for (auto _ : state) {
        for (uint32_t id : ids) {
            benchmark::DoNotOptimize(res_engine.find(id, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_ResourceEngine_FindCached)->Arg(10000)->Arg(100000);

void BM_UnorderedMap_FindCached(benchmark::State& state) {
    tree.build(static_cast<int>(state.range(0)));
    std::vector<int> picks = random_picks(ResourceLookupCache::kNodes, tree.size);
    std::vector<uint32_t> ids;
    for (int pick : picks) {
        ids.push_back(tree.records[pick]->id);
    }
    for (auto _ : state) {
        for (uint32_t id : ids) {
            benchmark::DoNotOptimize(tree.map.find(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_UnorderedMap_FindCached)->Arg(10000)->Arg(100000);

// An id of a package index no record has: the whole tree is walked and the
// miss recorded each time.
void BM_ResourceEngine_FindMissing(benchmark::State& state) {
    tree.build(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Package index 0x0040 is 64, while the larger tree, 100,000 records, reaches only index
        // 2.
        benchmark::DoNotOptimize(res_engine.find(0x00400001, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResourceEngine_FindMissing)->Arg(10000)->Arg(100000);

void BM_UnorderedMap_FindMissing(benchmark::State& state) {
    tree.build(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A miss here returns end() after a look in one bucket, without a walk over the records.
        benchmark::DoNotOptimize(tree.map.find(0x00400001));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMap_FindMissing)->Arg(10000)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
