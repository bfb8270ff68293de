#pragma once

#include <filesystem>
#include <fstream>
#include <system_error>

// The factor by which tests stretch their upper time bounds (never their
// lower ones): 1 in the normal build; in the sanitizer build, whose code runs
// several times slower beside the other tests of a parallel run, 3.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kTimeBoundStretch = 3.0;
#else
constexpr double kTimeBoundStretch = 1.0;
#endif

// The seconds the threads of this process have spent ready to run but waiting
// for a processor, summed over its threads, as the kernel's scheduler counts
// them (the second field of /proc/self/task/*/schedstat, in nanoseconds); 0
// where the kernel keeps no such count.
inline double run_queue_wait_seconds() {
    double nanoseconds = 0.0;
    std::error_code error;
    std::filesystem::directory_iterator task("/proc/self/task", error);
    for (; !error && task != std::filesystem::directory_iterator(); task.increment(error)) {
        std::ifstream stat(task->path() / "schedstat");
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (stat >> running >> waiting) {
            nanoseconds += static_cast<double>(waiting);
        }
    }
    return nanoseconds / 1e9;
}

// What a loaded machine took from the test since the meter was made: the time
// the process's threads waited for a processor. Near 0 on an idle machine; so
// an upper time bound plus this stays as tight there as without it and grows
// on a loaded one by the delay the load really caused. Threads that end in
// between take their count with them (the figure is then smaller, never
// below 0).
class StallMeter {
public:
    StallMeter() : start(run_queue_wait_seconds()) {}

    double seconds() const {
        double waited = run_queue_wait_seconds() - start;
        return waited > 0.0 ? waited : 0.0;
    }

private:
    double start;
};
