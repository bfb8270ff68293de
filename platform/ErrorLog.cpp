/*
 * Takes one error through the log, the message box and the exit in turn, with the code deciding
 * how far it goes.
 */
#include "platform/ErrorLog.h"

#include "host/win32/win32_message_box.h"
#include "platform/sys_file_append.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLastFatalCode = 9998;
constexpr int kFirstLogOnlyCode = 10000;
constexpr int kLongestLine = 0x7FFFFFFD; // leaves room for the CR LF

} // namespace

void ErrorLog::report(int code, const char* text) {
    sys_report_error(code, text);
}

int sys_error_exit_status(int code) {
    // Only the low byte counts: 300 gives 44, while 256 gives 0 and so becomes 255.
    int status = code & 0xFF;
    return status != 0 ? status : 255;
}

void sys_report_error(int code, const char* text) {
    if (text != nullptr) {
        size_t length = std::strlen(text);
        // The clamp comes before the cast to int, which could not hold a longer length.
        if (length > static_cast<size_t>(kLongestLine)) {
            length = kLongestLine;
        }
        sys_file_append_silent("error.log", text, static_cast<int>(length));
        if (code < kFirstLogOnlyCode) {
            win32_message_box("System", text);
        }
    } else {
        win32_message_box("System", "Fatal Error");
    }
    if (code <= kLastFatalCode) {
        std::exit(sys_error_exit_status(code));
    }
}
