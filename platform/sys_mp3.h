#pragma once

class DirectSound8;
class DirectSoundBuffer8;

// The music player's use of the MP3 stream library (host/mp3): one stream at
// a time, decoded into stereo and looping, on the given DirectSound object.
// Game thread only.

// Starts the file (the data name is resolved by the file layer's rules). A
// library, decoder or stream that cannot be had leaves nothing playing.
void sys_mp3_play(const char* file, DirectSound8* object, DirectSoundBuffer8* primary);
// Passes the volume (0 to 1) to the stream when there is one.
void sys_mp3_set_volume(float volume);
// Kills the stream when there is one and ends the library.
void sys_mp3_stop();
