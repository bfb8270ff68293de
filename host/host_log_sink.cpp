#include "host/host_log_sink.h"

#include "host/host_env.h"

#include <cstdio>

bool host_log_enabled() {
    static const bool enabled = host_env_int("VARNOK_LOG", 0) == 1;
    return enabled;
}

void host_log_write(const char* channel, const char* text) {
    if (text == nullptr || !host_log_enabled()) {
        return;
    }
    flockfile(stderr);
    if (channel != nullptr && *channel != 0) {
        std::fputs(channel, stderr);
        std::fputs(": ", stderr);
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}
