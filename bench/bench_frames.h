#pragma once

// The frame loop of the drawing benchmarks: after one frame of first use
// (programs made, uploads), each iteration is one frame of the scene timed by
// the wall clock (GL work included through the frame's own read-back), and
// the mean frame time is handed back for the ratio printed after the run.

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

template <class Scene>
void bench_time_frames(benchmark::State& state, Scene& scene, double* mean) {
    scene.frame();
    double total = 0.0;
    int frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        scene.frame();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++frames;
    }
    *mean = frames > 0 ? total / frames : 0.0;
}

// Runs the registered benchmarks on Mesa's software rasteriser without a
// display (unless the environment names others).
inline void bench_run_headless(int* argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
