/*
 * Selects the loopback device before initialising sound, and tries again on later calls while it
 * is not ready.
 */
#include "fuzz/support/fuzz_sound.h"

#include "platform/sys_sound_device.h"

#include <cstdlib>

bool fuzz_sound_device() {
    if (!sys_sound_ready()) {
        setenv("VARNOK_SOUND", "loopback", 1);
        sys_sound_init();
    }
    return sys_sound_ready();
}
