#pragma once

// Film playback in the game window. No film decoder is attached here: a film
// shows nothing and playback returns at once, as it does for a file that
// cannot be rendered; the game goes on. Game thread only.
void sys_play_movie(const char* name);
