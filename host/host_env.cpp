/*
 * Looks settings up in the process environment, with unusable numbers and unset texts replaced by
 * the caller's fallback.
 */
#include "host/host_env.h"

#include <cstdlib>
#include <cstring>

int host_env_int(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == 0) {
        return fallback;
    }
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // The whole text must be a number that fits an int. "12x" stops at x, and 2147483648 is past
    // the range where long has 64 bits, so both give the fallback.
    if (end == text || *end != 0 || value < -2147483647L - 1 || value > 2147483647L) {
        return fallback;
    }
    return static_cast<int>(value);
}

const char* host_env_text(const char* name, const char* fallback) {
    const char* text = std::getenv(name);
    return text != nullptr ? text : fallback;
}

bool host_display_present() {
    const char* x11 = host_env_text("DISPLAY", "");
    const char* wayland = host_env_text("WAYLAND_DISPLAY", "");
    if (*x11 == 0 && *wayland == 0) {
        return false;
    }
    const char* driver = host_env_text("SDL_VIDEODRIVER", "");
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}
