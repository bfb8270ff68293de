#pragma once

// The attenuation table of the sound layer: 65 steps of a volume from 0 to 1,
// in hundredths of a decibel, as buffer volumes take them. Entry 0 is -10000
// (silence); entry i (1 to 64) is 2000 log10(i / 64) rounded to the nearest
// multiple of 10, so entry 32 is -600, entry 63 is -10 and entry 64 is 0.
// Safe from any thread.

constexpr int DS_ATTENUATION_STEPS = 64;

// Entry i of the table; 0 for an i outside 0 to 64.
int ds_attenuation_entry(int i);

// The attenuation of a volume: the entry of volume x 64 truncated toward
// zero. A volume below 0 takes entry 0 (silence), as does one that is not a
// number; one above 1 stays at 0 (full volume).
int ds_volume_attenuation(float volume);
