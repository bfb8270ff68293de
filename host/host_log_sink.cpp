/*
 * Delivers each text first to the sinks registered for its channel, then to standard error when
 * the setting is on. Registration and delivery share the sink table under sink_lock, while the
 * atomic count lets writers skip that lock when no sink exists. The state of the unfinished line
 * belongs to the second step and is touched only between flockfile and funlockfile.
 */
#include "host/host_log_sink.h"

#include "host/host_env.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSinks = 8;
constexpr int kNameSize = 256;

struct ChannelSink {
    char channel[kNameSize];
    HostLogSink sink;
    void* context;
};

// Recursive: a sink may itself write to a channel.
std::recursive_mutex sink_lock;
ChannelSink sinks[kSinks];
std::atomic<int> sink_count{0};

// The channel whose line on standard error is still open (its last text did
// not end a line): its next text goes on that line without a second prefix.
// Guarded by the stderr file lock.
char open_line_channel[kNameSize];
bool line_open = false;

bool setting_enabled() {
    static const bool enabled = host_env_int("VARNOK_LOG", 0) == 1;
    return enabled;
}

} // namespace

bool host_log_enabled() {
    return setting_enabled() || sink_count.load(std::memory_order_relaxed) > 0;
}

int host_log_set_sink(const char* channel, HostLogSink sink, void* context) {
    const char* name = channel != nullptr ? channel : "";
    std::lock_guard<std::recursive_mutex> hold(sink_lock);
    // The first free entry is only remembered, as the channel may still sit further on: with entry
    // 0 free and the channel in entry 1, entry 1 is replaced and no duplicate arises.
    int free = -1;
    for (int i = 0; i < kSinks; ++i) {
        if (sinks[i].sink != nullptr && std::strcmp(sinks[i].channel, name) == 0) {
            sinks[i].sink = sink;
            sinks[i].context = context;
            if (sink == nullptr) {
                sink_count.fetch_sub(1, std::memory_order_relaxed);
            }
            return 0;
        }
        if (sinks[i].sink == nullptr && free < 0) {
            free = i;
        }
    }
    if (sink == nullptr) {
        return 0;
    }
    // At most 255 characters fit with the terminator, which keeps the strcpy below within the
    // entry.
    if (free < 0 || std::strlen(name) >= static_cast<std::size_t>(kNameSize)) {
        return -1;
    }
    std::strcpy(sinks[free].channel, name);
    sinks[free].sink = sink;
    sinks[free].context = context;
    sink_count.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void host_log_write(const char* channel, const char* text) {
    if (text == nullptr) {
        return;
    }
    const char* name = channel != nullptr ? channel : "";
    if (sink_count.load(std::memory_order_relaxed) > 0) {
        // The lock is held while sinks run, so taking a sink away from another thread waits for a
        // call under way, and its context can be released afterwards.
        std::lock_guard<std::recursive_mutex> hold(sink_lock);
        for (const ChannelSink& entry : sinks) {
            if (entry.sink != nullptr && std::strcmp(entry.channel, name) == 0) {
                entry.sink(text, entry.context);
            }
        }
    }
    std::size_t length = std::strlen(text);
    if (!setting_enabled() || length == 0) {
        return;
    }
    flockfile(stderr);
    // With "ab" and then "c\n" from channel net, the second text continues the line and the output
    // is "net: abc".
    bool continues = line_open && std::strcmp(open_line_channel, name) == 0;
    if (!continues && *name != 0) {
        std::fputs(name, stderr);
        std::fputs(": ", stderr);
    }
    std::fputs(text, stderr);
    line_open = text[length - 1] != '\n';
    if (line_open) {
        std::snprintf(open_line_channel, sizeof open_line_channel, "%s", name);
    }
    std::fflush(stderr);
    funlockfile(stderr);
}
