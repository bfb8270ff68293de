#pragma once

// What the physics benchmarks measure of one run, ours or Bullet's: the mean
// step over all steps and over the last second, and the state at the end of
// the run: boxes asleep, the deepest box corner below the ground among the
// boxes not lost, boxes lost (1 m below the ground), our pair-cache fill and
// our contact tests per step that ran without a pair-cache entry.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <vector>

constexpr int kPhysicsSteps = 500;
constexpr float kPhysicsStep = 0.02f;
constexpr int kLastSecond = 50; // steps

struct RunFigures {
    double allSeconds = 0.0;
    double lastSeconds = 0.0;
    int asleep = 0;
    float deepest = 0.0f; // m below the ground, of the boxes not lost
    int lost = 0;
    int pairCache = 0;
    double uncached = 0.0; // summed over the steps
};

// The lowest corner of a box of half extent half at centre height y whose
// rotation has the given y row.
inline float lowest_corner(float y, float half, float r0, float r1, float r2) {
    return y - half * (std::fabs(r0) + std::fabs(r1) + std::fabs(r2));
}

// One box at the end of a run: centre and lowest corner heights above the
// ground under it.
inline void note_box(RunFigures& f, float y, float lowest, bool asleep) {
    if (asleep) {
        ++f.asleep;
    }
    if (y < -1.0f) {
        ++f.lost;
        return;
    }
    f.deepest = std::max(f.deepest, -lowest);
}

// Steps and times a run; step() advances the engine by one step, after()
// (untimed) reads what the step left.
template <typename Step, typename After>
void time_steps(RunFigures& f, Step step, After after) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < kPhysicsSteps; ++i) {
        Clock::time_point start = Clock::now();
        step();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        f.allSeconds += seconds;
        if (i >= kPhysicsSteps - kLastSecond) {
            f.lastSeconds += seconds;
        }
        after();
    }
}

inline void report(benchmark::State& state, const std::vector<RunFigures>& runs) {
    RunFigures sum;
    for (const RunFigures& f : runs) {
        sum.allSeconds += f.allSeconds;
        sum.lastSeconds += f.lastSeconds;
    }
    const RunFigures& last = runs.back();
    double n = double(runs.size());
    state.counters["step_us"] = 1e6 * sum.allSeconds / (n * kPhysicsSteps);
    state.counters["last_s_step_us"] = 1e6 * sum.lastSeconds / (n * kLastSecond);
    state.counters["asleep"] = last.asleep;
    state.counters["deepest_m"] = last.deepest;
    state.counters["lost"] = last.lost;
    state.counters["pair_cache"] = last.pairCache;
    state.counters["uncached_per_step"] = last.uncached / kPhysicsSteps;
}

// A benchmark of repeated runs: run() makes and times one run.
template <typename Run>
void run_benchmark(benchmark::State& state, Run run) {
    std::vector<RunFigures> runs;
    for (auto _ : state) {
        runs.push_back(run());
        state.SetIterationTime(runs.back().allSeconds);
    }
    report(state, runs);
}
