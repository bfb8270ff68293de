#pragma once

#include "platform/VoiceParams.h"

// The sample level of the sound layer: up to SYS_SOUND_SLOTS samples made
// from RIFF/WAVE images, each with up to SYS_SOUND_VOICES voices (buffers
// that play the sample at the same time; voice 0 is made from the image, the
// others are duplicates of it sharing its data). A slot is used while it
// holds its image; the first free slot is taken, so a freed slot is the next
// one used. A playing voice is named by its handle, slot << 16 | voice. 3-D
// samples are mono; their position and velocity wait for the listener's
// commit (sys_sound_commit). Operations that need the device answer -1 while
// it is not initialised. Game thread only.

constexpr int SYS_SOUND_SLOTS = 128;
constexpr int SYS_SOUND_VOICES = 8;

// Makes a sample of image (size bytes, from sys_alloc) with min(voices, 8)
// voices, for 3-D when is3d is set. Result: the slot, which then owns the
// image; -1 without the device or when all slots are used; -2 when the image
// is not a RIFF/WAVE image ("RIFF" at 0, "WAVE" at 8, "fmt " at 12, a "data"
// chunk inside its size) or its voice cannot be made: a format other than
// 8- or 16-bit PCM of 1 or 2 channels, or a stereo 3-D sample. On failure
// the caller keeps the image.
int sys_sound_create_sample(void* image, int size, int voices, int is3d);
// Reads the whole file and makes a sample of it. Result: the slot; -2 for a
// missing or empty file; -3 when memory runs out; else the create result.
int sys_sound_load_sample(const char* name, int voices, int is3d);
// Releases the slot's voices and frees its image. Result 0; -1 for a slot
// outside 0 to SYS_SOUND_SLOTS - 1 (an empty slot is freed again harmlessly).
int sys_sound_free_sample(int slot);
// Stops and releases the slot's voices and forgets its image without freeing
// it. Result 0; -1 for a slot outside the table.
int sys_sound_release_sample(int slot);
// The number of voices of a used slot; 0 for an empty slot or one outside.
int sys_sound_voice_count(int slot);
// Whether the slot was made for 3-D; 0 for an empty slot or one outside.
int sys_sound_is_3d(int slot);
// Frees every used slot (the sound shutdown).
void sys_sound_free_all_samples();

// Starts a voice of the slot: the first that does not play, else the first
// playing one whose last play lacked SYS_VOICE_KEEP; it is rewound, given
// the params and played (round and round with SYS_VOICE_LOOP). Result: the
// handle; -1 when no voice can be had (or without the device or a used
// slot).
int sys_sound_play(int slot, const VoiceParams& params);
// Applies volume, frequency and, for 2-D samples, pan, or for 3-D samples
// position and velocity (deferred) to the voice. Result 0; -1 for an empty
// voice or without the device.
int sys_sound_set_voice(int slot, int voice, const VoiceParams& params);
// Applies params to the voice of a handle and plays it again when it has
// stopped (looping by the flags of its last play). Result: the handle; -1
// for a negative handle, one of 0x800000 or more, a voice of 8 or more, an
// empty voice, or without the device.
int sys_sound_update(int handle, const VoiceParams& params);
// Stops the voice of a handle; invalid handles are ignored, as is everything
// without the device.
void sys_sound_stop(int handle);
// 1 while the voice of the handle plays, else 0.
int sys_sound_voice_playing(int handle);
