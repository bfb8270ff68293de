#pragma once

// The sound device of a fuzz target: OpenAL Soft's loopback device
// (VARNOK_SOUND=loopback), which plays nothing, opened by sys_sound_init on
// the first call and kept for the process. Whether it is open.
bool fuzz_sound_device();
