#include "script/runtime/vm_fatal.h"

#include "platform/ErrorLog.h"
#include "platform/sys_text.h"

#include <cstdarg>

void vm_fatal(const char* format, ...) {
    // One buffer of 256 bytes: "!", at most 254 more characters, the terminator.
    char text[256];
    text[0] = '!';
    va_list args;
    va_start(args, format);
    sys_vsnprintf(text + 1, static_cast<int>(sizeof(text)) - 1, format, args);
    va_end(args);
    ErrorLog::report(-1, text);
}
