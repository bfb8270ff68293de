/*
 * Checks how environment variables decide whether a display is present, and how number and text
 * settings fall back to a default. The display test writes all three variables for each row before
 * it asks, because a value left from the row before would change the answer.
 */
#include "host/host_env.h"

#include <cstdlib>
#include <gtest/gtest.h>

struct DisplayRow {
    const char* x11;     // DISPLAY, null for unset
    const char* wayland; // WAYLAND_DISPLAY, null for unset
    const char* driver;  // SDL_VIDEODRIVER, null for unset
    bool present;
};

// Null removes the variable, which is not the same as making it empty; the rows try both.
static void set_or_unset(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// Each test runs in its own process, so changing the environment is local.
TEST(HostEnv, DisplayPresentNeedsADisplayAndNoHeadlessDriver) {
    // An empty name counts as no display, and offscreen or dummy overrules a display that is
    // named.
    static const DisplayRow kRows[] = {
        {nullptr, nullptr, nullptr, false},     {"", "", nullptr, false},
        {":0", nullptr, nullptr, true},         {nullptr, "wayland-0", nullptr, true},
        {":0", nullptr, "x11", true},           {":0", nullptr, "offscreen", false},
        {nullptr, "wayland-0", "dummy", false},
    };
    for (const DisplayRow& row : kRows) {
        set_or_unset("DISPLAY", row.x11);
        set_or_unset("WAYLAND_DISPLAY", row.wayland);
        set_or_unset("SDL_VIDEODRIVER", row.driver);
        EXPECT_EQ(host_display_present(), row.present)
            << (row.x11 ? row.x11 : "-") << " " << (row.wayland ? row.wayland : "-") << " "
            << (row.driver ? row.driver : "-");
    }
}

TEST(HostEnv, IntSettingsFallBackOnBadText) {
    setenv("VARNOK_TEST_INT", "42", 1);
    EXPECT_EQ(host_env_int("VARNOK_TEST_INT", 7), 42);
    setenv("VARNOK_TEST_INT", "4x", 1);
    // The text starts with a digit, but the whole of it has to be a number, so 7 comes back and
    // not 4.
    EXPECT_EQ(host_env_int("VARNOK_TEST_INT", 7), 7);
    unsetenv("VARNOK_TEST_INT");
    EXPECT_EQ(host_env_int("VARNOK_TEST_INT", 7), 7);
    EXPECT_STREQ(host_env_text("VARNOK_TEST_INT", "none"), "none");
}
