#pragma once

// Collects what one log channel writes while it lives, through that channel's
// sink. Unlike capturing standard error this does not depend on the VARNOK_LOG
// setting, which the log sink reads once for the whole process: a test that
// runs after others have logged sees the same text. Channels written from
// other threads (the network's) are collected under a lock of its own.

#include "host/host_log_sink.h"

#include <mutex>
#include <string>
#include <utility>

class LogCapture {
public:
    // channel: the exact channel name ("" is the main log).
    explicit LogCapture(const char* channel) : name(channel) {
        host_log_set_sink(name.c_str(), collect, this);
    }
    ~LogCapture() { host_log_set_sink(name.c_str(), nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // What the channel wrote since the last take, which empties it.
    std::string take() {
        std::lock_guard<std::mutex> hold(lock);
        return std::exchange(text, std::string());
    }

private:
    static void collect(const char* written, void* context) {
        auto* capture = static_cast<LogCapture*>(context);
        std::lock_guard<std::mutex> hold(capture->lock);
        capture->text += written;
    }

    std::string name;
    std::mutex lock;
    std::string text;
};
