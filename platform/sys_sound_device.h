#pragma once

// The device level of the sound layer: the sound device, its primary buffer
// and its 3-D listener. No sound device is opened here, so the layer runs
// silent: the sample table still keeps samples, and every operation that
// needs the device answers as it does without one. Game thread only.

// Opens the sound device. Result: 0, or -1 when there is no device (always
// here).
int sys_sound_init();
// Stops and releases what sys_sound_init opened; nothing when it opened
// nothing.
void sys_sound_shutdown();
