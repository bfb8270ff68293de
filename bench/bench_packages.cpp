// Resource packages beside PhysicsFS: opening a package of 10,000 entries with
// 256-byte blocks and reading every block, against mounting a stored zip of
// the same blobs and reading each file. Both run from the page cache; the
// inputs are made at build time (make_package_blobs.py, rpkwrite).
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourcePackage.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <physfs.h>
#include <unistd.h>

namespace {

constexpr int kBlobs = 10000;
constexpr int kBlobSize = 256;

Resource* make_record(const ResourceDescriptor& descriptor, const Bound*, uint32_t) {
    return new Resource(&descriptor);
}

// The benchmark works in the data folder, so the package name is short.
void enter_data_folder() {
    static bool entered = false;
    if (!entered) {
        if (chdir(VARNOK_BENCH_DATA) != 0) {
            std::fprintf(stderr, "cannot enter %s\n", VARNOK_BENCH_DATA);
            std::exit(1);
        }
        res_set_type_factory(UC_SOUND, make_record);
        entered = true;
    }
}

void BM_OpenAndReadEveryBlock_Package(benchmark::State& state) {
    enter_data_folder();
    long bytes = 0;
    for (auto _ : state) {
        res_engine.init();
        uint32_t first = res_engine.idInPackage("bench.rpk", 1);
        ResourcePackage* package = res_engine.packageOf(first);
        int blocks = 0;
        for (Resource* record = res_engine.root()->firstChild(); record != nullptr;
             record = record->nextSibling()) {
            uint8_t* data = package->readData(record);
            if (data != nullptr) {
                bytes += data[kBlobSize - 1] == 0 ? kBlobSize : 0;
                ++blocks;
            }
            ResourcePackage::freeData(data);
        }
        if (blocks != kBlobs) {
            state.SkipWithError("the package did not give every block");
        }
        res_engine.deinit();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_OpenAndReadEveryBlock_Package)->Unit(benchmark::kMillisecond);

void BM_OpenAndReadEveryBlock_PhysFS(benchmark::State& state) {
    enter_data_folder();
    char names[kBlobs][24];
    for (int n = 0; n < kBlobs; ++n) {
        std::snprintf(names[n], sizeof names[n], "blob_%05d.bin", n + 1);
    }
    long bytes = 0;
    for (auto _ : state) {
        PHYSFS_init(nullptr);
        PHYSFS_mount("bench.zip", nullptr, 0);
        int blocks = 0;
        for (int n = 0; n < kBlobs; ++n) {
            PHYSFS_File* file = PHYSFS_openRead(names[n]);
            if (file == nullptr) {
                continue;
            }
            // An owned buffer per file, as the package read hands back.
            PHYSFS_sint64 length = PHYSFS_fileLength(file);
            uint8_t* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
            if (length == kBlobSize && PHYSFS_readBytes(file, buffer, kBlobSize) == kBlobSize) {
                bytes += buffer[kBlobSize - 1] == 0 ? kBlobSize : 0;
                ++blocks;
            }
            std::free(buffer);
            PHYSFS_close(file);
        }
        if (blocks != kBlobs) {
            state.SkipWithError("PhysicsFS did not give every file");
        }
        PHYSFS_deinit();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_OpenAndReadEveryBlock_PhysFS)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
