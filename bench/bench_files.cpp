// The file layer beside plain POSIX calls: streaming a 64 MiB file through the
// asynchronous reader in 64 KiB requests, one in flight (as the chunked
// resource streams read), beside a pread loop; and a cached reopen beside open
// and close. The file is generated once and read from the page cache.
#include "platform/AsyncFileReader.h"
#include "platform/sys_file.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 64 << 20 is 67,108,864 bytes, an exact multiple of kChunk, so one pass is 1024 full requests and
// the last one ends exactly at the end of the file.
constexpr int kFileSize = 64 << 20;
constexpr int kChunk = 64 << 10;

// The generated file, made on first use and removed at exit.
const char* bench_file() {
    // Empty until the first call, which is how later calls know the file already exists and skip
    // the writing.
    static std::string path;
    if (path.empty()) {
        // The process id keeps two runs at the same time from sharing, or removing, each other's
        // file.
        path = "/tmp/varnok-bench-files-" + std::to_string(getpid()) + ".bin";
        std::vector<char> data(kFileSize);
        for (int i = 0; i < kFileSize; ++i) {
            data[i] = static_cast<char>(i * 131 + (i >> 12));
        }
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
        // Registered after path was constructed, so at exit it runs before path is destroyed and
        // can still read the name.
        std::atexit([] { std::remove(path.c_str()); });
    }
    return path.c_str();
}

// The hand-over between the reader's callback and the waiting benchmark; mutex guards the flag
// that the wait tests.
struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = 0;
};

void on_read(void* user, int result, void*, int) {
    auto* completion = static_cast<Completion*>(user);
    std::lock_guard<std::mutex> hold(completion->mutex);
    completion->result = result;
    completion->finished = true;
    // Notifying with the mutex still held keeps the waiter from returning, and Completion from
    // going out of scope, during the call.
    completion->done.notify_one();
}

void BM_StreamFile_Reader(benchmark::State& state) {
    const char* name = bench_file();
    std::vector<char> buffer(kChunk);
    Completion completion;
    for (auto _ : state) {
        for (int offset = 0; offset < kFileSize; offset += kChunk) {
            // Cleared before the request is queued: clearing it afterwards could wipe out a
            // completion that had already come in, and the wait would never end.
            completion.finished = false;
            AsyncFileReader::instance().enqueue(name, buffer.data(), offset, kChunk, on_read,
                                                &completion, 0);
            std::unique_lock<std::mutex> hold(completion.mutex);
            // Testing the flag covers both a callback that ran before the wait began and a
            // spurious wake-up.
            completion.done.wait(hold, [&] { return completion.finished; });
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_StreamFile_Pread(benchmark::State& state) {
    const char* name = bench_file();
    std::vector<char> buffer(kChunk);
    // Opened once outside the loop, so the passes time the reads alone.
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        for (int offset = 0; offset < kFileSize; offset += kChunk) {
            benchmark::DoNotOptimize(pread(fd, buffer.data(), kChunk, offset));
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_Reopen_Cache(benchmark::State& state) {
    const char* name = bench_file();
    for (auto _ : state) {
        int handle = sys_file_open_read(name);
        benchmark::DoNotOptimize(handle);
        sys_file_close(handle);
    }
}

void BM_Reopen_OpenClose(benchmark::State& state) {
    const char* name = bench_file();
    for (auto _ : state) {
        int fd = open(name, O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        close(fd);
    }
}

} // namespace

// Wall time, because the benchmark thread sleeps while it waits for a request and its own CPU time
// would leave that out.
BENCHMARK(BM_StreamFile_Reader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamFile_Pread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reopen_Cache);
BENCHMARK(BM_Reopen_OpenClose);

BENCHMARK_MAIN();
