#pragma once

// Set to 1 when the game is to end: by the script native System.exit and by
// the main loop when the message pump reports the quit message. Once set, no
// further physics sub-step starts and the main loop ends after the frame it
// is in. Game thread only.
extern int world_quit_flag;
