#pragma once

#include "platform/Job.h"
#include "tests/support/ThreadFixtures.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Jobs for the job queue tests; the tests own them (the jobs do not delete
// themselves).

// Records the order in which jobs ran and the threads they ran on.
class JobLog {
public:
    void add(int number) {
        std::lock_guard<std::mutex> guard(lock);
        numbers.push_back(number);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> order() {
        std::lock_guard<std::mutex> guard(lock);
        return numbers;
    }
    std::thread::id lastThread() {
        std::lock_guard<std::mutex> guard(lock);
        return threads.empty() ? std::thread::id() : threads.back();
    }
    int size() {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(numbers.size());
    }

private:
    std::mutex lock;
    std::vector<int> numbers;
    std::vector<std::thread::id> threads;
};

class RecordingJob : public Job {
public:
    RecordingJob(JobLog* log, int number) : log(log), number(number) {}
    void run() override { log->add(number); }

private:
    JobLog* log;
    int number;
};

// Runs until the test opens its gate.
class BlockingJob : public Job {
public:
    Gate gate;
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    void run() override {
        started = true;
        gate.wait();
        ended = true;
    }
};
