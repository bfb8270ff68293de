// The system's text engines beside the C library on the object-command and
// list texts the game writes and reads most.
#include "platform/sys_text.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Precision is for printing only: scanf conversions take no .3, so reading the same text needs the
// separate kVelocityScan.
const char kVelocityFormat[] = "setvel %.3f,%.3f,%.3f,%.3f,%.3f,%.3f";
const char kVelocityScan[] = "setvel %f,%f,%f,%f,%f,%f";
// This is what kVelocityFormat makes of kVelocity, so -0.5 appears as -0.500; change the three
// together to keep formatting and scanning on the same text.
const char kVelocityText[] = "setvel 12.345,-0.500,3.000,0.125,-7.750,100.001";
// Plain %d means the same to printf and scanf, so one string serves both directions.
const char kTripleFormat[] = "%d;%d,%d";
const char kTripleText[] = "123456;-42,7";

const double kVelocity[6] = {12.345, -0.5, 3.0, 0.125, -7.75, 100.001};

void BM_FormatVelocity_Ours(benchmark::State& state) {
    // sys_sprintf is given no size, so the buffer must fit the whole result: here 47 characters
    // and the terminator.
    char text[128];
    for (auto _ : state) {
        sys_sprintf(text, kVelocityFormat, kVelocity[0], kVelocity[1], kVelocity[2], kVelocity[3],
                    kVelocity[4], kVelocity[5]);
        benchmark::DoNotOptimize(text);
    }
}

void BM_FormatVelocity_C(benchmark::State& state) {
    char text[128];
    for (auto _ : state) {
        std::snprintf(text, sizeof text, kVelocityFormat, kVelocity[0], kVelocity[1], kVelocity[2],
                      kVelocity[3], kVelocity[4], kVelocity[5]);
        benchmark::DoNotOptimize(text);
    }
}

void BM_FormatTriple_Ours(benchmark::State& state) {
    char text[64];
    int a = 123456;
    for (auto _ : state) {
        // Makes the compiler treat a as unknown on each pass, so the number can't be folded into
        // the text ahead of time.
        benchmark::DoNotOptimize(a);
        sys_sprintf(text, kTripleFormat, a, -42, 7);
        benchmark::DoNotOptimize(text);
    }
}

void BM_FormatTriple_C(benchmark::State& state) {
    char text[64];
    int a = 123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        std::snprintf(text, sizeof text, kTripleFormat, a, -42, 7);
        benchmark::DoNotOptimize(text);
    }
}

void BM_ScanVelocity_Ours(benchmark::State& state) {
    // Must stay float: %f in a scan stores through a float pointer, while the formatting side
    // passes doubles.
    float v[6];
    for (auto _ : state) {
        int count =
            sys_sscanf(kVelocityText, kVelocityScan, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(v);
    }
}

void BM_ScanVelocity_C(benchmark::State& state) {
    float v[6];
    for (auto _ : state) {
        int count =
            std::sscanf(kVelocityText, kVelocityScan, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(v);
    }
}

void BM_ScanTriple_Ours(benchmark::State& state) {
    int a, b, c;
    for (auto _ : state) {
        int count = sys_sscanf(kTripleText, kTripleFormat, &a, &b, &c);
        benchmark::DoNotOptimize(count);
        // Using the sum keeps all three results alive. It reads them without checking count, so
        // kTripleText must match the format in full: 123456 - 42 + 7 gives 123421.
        benchmark::DoNotOptimize(a + b + c);
    }
}

void BM_ScanTriple_C(benchmark::State& state) {
    int a, b, c;
    for (auto _ : state) {
        int count = std::sscanf(kTripleText, kTripleFormat, &a, &b, &c);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(a + b + c);
    }
}

} // namespace

// Each pair is registered ours first, then C, so the two timings are listed next to each other.
BENCHMARK(BM_FormatVelocity_Ours);
BENCHMARK(BM_FormatVelocity_C);
BENCHMARK(BM_FormatTriple_Ours);
BENCHMARK(BM_FormatTriple_C);
BENCHMARK(BM_ScanVelocity_Ours);
BENCHMARK(BM_ScanVelocity_C);
BENCHMARK(BM_ScanTriple_Ours);
BENCHMARK(BM_ScanTriple_C);

BENCHMARK_MAIN();
