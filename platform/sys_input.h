#pragma once

#include <cstdint>

// The input device set as the game main and the main loop use it. No input
// device is attached here: the set is empty, polling reads nothing and only
// the input frame advances. Game thread only.

// The input frame: 0 after sys_input_init, one more after every poll. Values
// read from the devices are computed at most once per input frame.
extern uint32_t sys_input_frame;

// Opens the device set and restarts the input frame. Result 0.
int sys_input_init();
// Reads every device and advances the input frame.
void sys_input_poll();
// Releases every device; the set is empty afterwards.
void sys_input_shutdown();
