#pragma once

#include "platform/SoundListener.h"

class DirectSound8;
class DirectSoundBuffer8;

// The device level of the sound layer: the DirectSound object (host/dsound),
// its primary buffer mixing 22050 Hz, 2 channels, 16 bits, and the 3-D
// listener. Operations that need the device answer -1 while it is not
// initialised. The listener id is taken once (there is one listener);
// sys_sound_init makes it free again. Game thread only, but for
// sys_sound_commit, which the job worker runs.

// Opens the device (shutting down one already open first): the listener
// becomes free; the DirectSound object is made and its capabilities read;
// the priority cooperative level is set on the game window (the window with
// the focus); the primary buffer with 3-D control gets its format and plays;
// the listener's rolloff factor becomes 0.7 (deferred). Result 0, or -1 no
// device, -2 capabilities, -3 cooperative level, -4 primary buffer, -5
// format, -6 play, -7 listener (each failure releases what was made).
int sys_sound_init();
// Stops the music, frees every used sample slot and releases the listener,
// the primary buffer and the DirectSound object; nothing when not
// initialised.
void sys_sound_shutdown();
// Whether sys_sound_init has opened the device.
bool sys_sound_ready();

// The free 3-D voices the capabilities reported, at least 4 (4 before any
// init).
int sys_sound_voice_budget();
// 0 the first time, -1 afterwards until the next sys_sound_init.
int sys_sound_take_listener();
// Sets the listener's position, velocity and orientation (front, top), all
// deferred. -1 for an id other than 0 or without the device; else 0.
int sys_sound_set_listener(int listener, const SoundListener& record);
// Commits every deferred 3-D setting (the listener's and the voices'). -1
// for an id other than 0 or without the device; else 0. Any thread.
int sys_sound_commit(int listener);

// The DirectSound object and primary buffer while initialised, else null
// (the sample and music levels make their buffers from them).
DirectSound8* sys_sound_object();
DirectSoundBuffer8* sys_sound_primary();
