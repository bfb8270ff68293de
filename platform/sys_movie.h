#pragma once

// Film playback in the game window (the window the message pump dispatches
// to, host/win32), through the DirectShow stand-in host/dshow: the film's
// name is resolved as every data name is (sys_path_resolve) and its first
// video stream is shown over the window's client area, each picture at its
// time. While it plays, one waiting window message a pass is dispatched, so
// the window keeps answering. Playback ends at the film's end, while Escape
// is held down, when the window is gone, or when the quit message is taken:
// that one is queued again, for the main loop's pump to find. A name that is
// null or longer than 255 characters, no game window, or a file that is not a
// film that can be shown: nothing is shown and the call returns at once.
// Game thread only.
void sys_play_movie(const char* name);
