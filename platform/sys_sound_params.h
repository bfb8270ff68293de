#pragma once

// How a voice's params become the settings of its buffer: the pan of 2-D
// samples and the frequency (the volume goes through the attenuation table,
// host/dsound/ds_attenuation.h). Safe from any thread but for the random
// offset, which draws on the C library's rand().

// The pan in hundredths of a decibel: p = pan x 64 truncated toward zero;
// table entry 64 + p for p below 0 (towards the left: -10000 at -1), the
// negated entry 64 - p for p above 0 (10000 at 1), and 0 for p = 0, for a
// pan outside -1 to 1 and for one that is not a number.
int sys_sound_pan_value(float pan);

// The frequency in Hz: base rate x pitch truncated for a pitch above 0;
// otherwise (0, less, or not a number) the base rate plus (rand() & 0xFFF)
// - 2048; clamped to 100 to 100000.
int sys_sound_frequency(int baseRate, float pitch);
