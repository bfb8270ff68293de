/*
 * Passes diagnostic text to the host's sink under the channel's name, one writer at a time while
 * the channel has a semaphore. Each write waits for the semaphore, hands over the text and
 * releases it; formatting happens inside the same locked section.
 */
#include "platform/LogChannel.h"

#include "host/host_log_sink.h"
#include "platform/sys_memory.h"
#include "platform/sys_semaphore.h"
#include "platform/sys_text.h"

#include <cstdarg>

int LogChannel::open(const char* name) {
    sys_strncpy(channelName, name != nullptr ? name : "", static_cast<int>(sizeof(channelName)));
    int made = sys_semaphore_create(1, 1, 0);
    // The stored value is slot + 1, so slot 0 stays distinct from none: slot 4 is kept as 5, a
    // failure as 0.
    semaphore = made >= 0 ? made + 1 : 0;
    return 0;
}

void LogChannel::close() {
    if (semaphore != 0) {
        sys_semaphore_close(semaphore - 1);
        semaphore = 0;
    }
}

int LogChannel::write(const char* text) {
    if (semaphore != 0) {
        sys_semaphore_wait(semaphore - 1);
    }
    host_log_write(channelName, text);
    if (semaphore != 0) {
        sys_semaphore_release(semaphore - 1);
    }
    return 0;
}

int LogChannel::printf(const char* format, ...) {
    if (semaphore != 0) {
        sys_semaphore_wait(semaphore - 1);
    }
    if (format != nullptr && host_log_enabled()) {
        char local[1024];
        va_list args;
        va_start(args, format);
        va_list again;
        // The first formatting pass uses up args, so a second pass needs its own copy.
        va_copy(again, args);
        int length = sys_vsnprintf(local, static_cast<int>(sizeof(local)), format, args);
        // The length leaves out the terminator: 1023 characters still fit, while 1024 need a block
        // of 1025 bytes.
        if (length < static_cast<int>(sizeof(local))) {
            host_log_write(channelName, local);
        } else {
            // A longer text is formatted again into a block of its own size.
            auto* text = static_cast<char*>(sys_alloc(length + 1));
            if (text != nullptr) {
                sys_vsnprintf(text, length + 1, format, again);
                host_log_write(channelName, text);
                sys_free(text);
            } else {
                // With no memory for the full text, what the local buffer holds is written
                // instead.
                host_log_write(channelName, local);
            }
        }
        va_end(again);
        va_end(args);
    }
    if (semaphore != 0) {
        sys_semaphore_release(semaphore - 1);
    }
    return 0;
}

int LogChannel::writeInt(int value) {
    return printf("%d", value);
}
