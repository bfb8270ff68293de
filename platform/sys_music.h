#pragma once

// The music player: one file at a time, on the sound device of
// sys_sound_device.h. ".wav" files (PCM) are streamed from disk through the
// file layer into a 3-second looping buffer that a 500 ms multimedia timer
// refills from the file's data chunk, rewinding at its end, so a track plays
// round and round until it is stopped; ".mp3" files go to the MP3 stream
// library (sys_mp3.h), which loops them the same way. Game thread only; the
// refill runs on the timer's thread and is never re-entered, and stopping
// waits for a refill under way.

// Plays one file, stopping what plays first. Result 0; -1 without the device
// or for a name whose text from its last "." is neither ".wav" nor ".mp3"
// (without regard to case); 3 when a WAV file cannot be used: no "RIFF"
// chunk of form "WAVE" or "CDS ", no "fmt " chunk of at least 16 bytes, a
// format other than PCM of 1 or 2 channels and 8 or 16 bits with a block of
// channels x bytes per sample, rate x block bytes per second and a rate of
// 100 to 100000 Hz, no "data" chunk, or no buffer. Nothing is left open and
// nothing plays after a 3.
int sys_music_play(const char* file);
// Stops the current music and lets go of its file and buffer. Result 0; -1
// when nothing plays or without the device.
int sys_music_stop();
// The music's volume, 0 to 1, through the attenuation table (below 0 or not
// a number: silence; above 1: full volume). Result 0, or -1 when nothing
// plays.
int sys_music_set_volume(float volume);
// The player's handler of the game window's message 1124; it has nothing to
// do.
void sys_music_on_graph_event();
