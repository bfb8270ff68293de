// The network's wire helpers beside their peers on the same input: the node
// table (IdHashMap of 1024 buckets and blocks of 256) inserting and then
// finding 10,000 and 100,000 node keys against std::unordered_map, and the
// packet checksum of a 10000-byte packet against zlib's adler32.
#include "net/IdHashMap.h"
#include "net/net_checksum.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace {

// Node keys as a session holds them: local ids of a few slots.
std::vector<std::uint32_t> node_keys(int count) {
    std::vector<std::uint32_t> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The slot index sits above bit 26 and the id, counted from 1, below it: i = 5 gives slot
        // 1 and id 2, so 0x04000002. At 100,000 keys the largest id is 25,000, far below the slot
        // bits, so no two keys are equal and none is zero.
        keys.push_back((static_cast<std::uint32_t>(i % 4) << 26) |
                       static_cast<std::uint32_t>(i / 4 + 1));
    }
    return keys;
}

void BM_IdHashMap_InsertFind(benchmark::State& state) {
    std::vector<std::uint32_t> keys = node_keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Built anew in each iteration, so the time covers the map's construction and destruction
        // as well as the inserts and finds.
        IdHashMap<std::uintptr_t> map(1024, 256, 0);
        for (std::uint32_t key : keys) {
            map.insert(key, key + 1u);
        }
        std::uintptr_t sum = 0;
        for (std::uint32_t key : keys) {
            sum += map.find(key);
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is one key both inserted and found, not a single operation.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdHashMap_InsertFind)->Arg(10000)->Arg(100000);

void BM_StdUnorderedMap_InsertFind(benchmark::State& state) {
    std::vector<std::uint32_t> keys = node_keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // No reserve is made, so the rehashing on the way up to the full count is part of the
        // measured time.
        std::unordered_map<std::uint32_t, std::uintptr_t> map;
        for (std::uint32_t key : keys) {
            map.emplace(key, key + 1u);
        }
        std::uintptr_t sum = 0;
        for (std::uint32_t key : keys) {
            // Dereferencing without a check against end() relies on the loop above having inserted
            // every key.
            sum += map.find(key)->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdUnorderedMap_InsertFind)->Arg(10000)->Arg(100000);

std::vector<std::uint8_t> packet_bytes() {
    std::vector<std::uint8_t> bytes(10000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps the low byte: i = 2 gives 269, stored as 13. As 131 is odd, all 256
        // values occur before the pattern repeats.
        bytes[i] = static_cast<std::uint8_t>(i * 131u + 7u);
    }
    return bytes;
}

void BM_NetChecksum_10000(benchmark::State& state) {
    std::vector<std::uint8_t> bytes = packet_bytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(net_checksum(bytes.data(), static_cast<int>(bytes.size())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_NetChecksum_10000);

void BM_ZlibAdler32_10000(benchmark::State& state) {
    std::vector<std::uint8_t> bytes = packet_bytes();
    for (auto _ : state) {
        // The inner call with Z_NULL returns adler32's starting value, which the outer call then
        // carries over the packet.
        benchmark::DoNotOptimize(
            adler32(adler32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ZlibAdler32_10000);

} // namespace

BENCHMARK_MAIN();
