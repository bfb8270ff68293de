/*
 * Defines the one shared frame number, which starts at zero.
 */
#include "resources/world_frame_counter.h"

uint32_t world_frame_counter = 0;
