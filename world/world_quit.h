#pragma once

// The game's quit flag: 0 while the game runs; System.exit sets it to 1, and
// the main loop ends after the frame in progress. Game thread only.
extern int world_quit_flag;
