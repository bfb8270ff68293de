#pragma once

// The environment settings of a run. The host layer is the only code that reads
// the process environment; every setting has a default, listed in the README.

// The integer value of the setting, or fallback when it is unset or not a number.
int host_env_int(const char* name, int fallback);

// The text of the setting, or fallback when it is unset. The pointer stays valid
// until the environment changes.
const char* host_env_text(const char* name, const char* fallback);

// Whether a display is there to show windows and message boxes on: DISPLAY or
// WAYLAND_DISPLAY is set (and not empty) and SDL_VIDEODRIVER is neither
// "offscreen" nor "dummy", the headless drivers.
bool host_display_present();
