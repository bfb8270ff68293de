#pragma once

// SDL's video subsystem, started once for the process by whichever part of the
// host layer needs it first (windows, the device factory). Game thread only.
// The OpenGL library stays loaded from then on. Quits come from the window
// procedure alone: SDL is told not to post one of its own when the last window
// is asked to close.
// Result: true when video is available.
bool host_sdl_video_ready();
