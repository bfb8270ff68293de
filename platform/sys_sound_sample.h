#pragma once

// The sample table of the sound layer: up to SYS_SOUND_SLOTS loaded RIFF/WAVE
// images, each asked for with a number of voices (at most SYS_SOUND_VOICES)
// and a 3-D flag. A slot is used while it holds an image; the first free slot
// is taken, so a freed slot is the next one used. This table keeps the images
// and their settings; playing them is the voice level's work. Game thread only.

constexpr int SYS_SOUND_SLOTS = 128;
constexpr int SYS_SOUND_VOICES = 8;

// Makes a sample of image (size bytes, from sys_alloc). Result: the slot, which
// then owns the image; -1 when all slots are used; -2 when the image is not a
// RIFF/WAVE image with a format record and a "data" chunk inside its size
// (host_wave_parse). On failure the caller keeps the image.
int sys_sound_create_sample(void* image, int size, int voices, int is3d);
// Reads the whole file and makes a sample of it. Result: the slot; -2 for a
// missing or empty file or an image that is not RIFF/WAVE; -3 when memory runs
// out; -1 when all slots are used.
int sys_sound_load_sample(const char* name, int voices, int is3d);
// Frees the slot's image and empties it. Result 0; -1 for a slot outside 0 to
// SYS_SOUND_SLOTS - 1 (an empty slot is freed again harmlessly).
int sys_sound_free_sample(int slot);
// The number of voices of a used slot (the voices asked for, at most
// SYS_SOUND_VOICES); 0 for an empty slot or one outside the table.
int sys_sound_voice_count(int slot);
// Whether the slot was made for 3-D; 0 for an empty slot or one outside.
int sys_sound_is_3d(int slot);
// Frees every slot (the sound shutdown).
void sys_sound_free_all_samples();
