/*
 * Defines the shared volume factors.
 */
#include "world/world_volume.h"

// One initialiser per channel; an element without one would start at 0.0.
float world_volume[WORLD_VOLUME_CHANNELS] = {1.0f, 1.0f, 1.0f};
