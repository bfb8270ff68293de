#include "net/net_log.h"

#include "platform/LogChannel.h"
#include "platform/sys_debug_text.h"
#include "platform/sys_text.h"

#include <cstdarg>

namespace {

// Opened on first use and never closed: the network's threads may log until
// the process ends.
LogChannel& channel() {
    static LogChannel* opened = [] {
        static LogChannel log;
        log.open(kNetLogChannel);
        return &log;
    }();
    return *opened;
}

} // namespace

void net_log_text(const char* text) {
    channel().write(text);
    sys_post_debug_text(text);
}

void net_log(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    sys_vsnprintf(text, static_cast<int>(sizeof(text)), format, args);
    va_end(args);
    net_log_text(text);
}
