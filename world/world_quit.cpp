/*
 * Defines the flag that ends the game, clear at start.
 */
#include "world/world_quit.h"

int world_quit_flag = 0;
