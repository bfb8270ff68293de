#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A gate that threads wait at until the test opens it, once.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> guard(lock);
        isOpen = true;
        changed.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return isOpen; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool isOpen = false;
};

// Polls predicate until it holds or milliseconds have passed; its last answer.
template <typename Predicate>
bool poll_until(Predicate predicate, int milliseconds = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return predicate();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Milliseconds of the steady clock, for measuring from a test.
inline double steady_ms() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
