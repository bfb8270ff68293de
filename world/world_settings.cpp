/*
 * Defines the one shared settings object, constant-initialised to its 1.0 defaults.
 */
#include "world/world_settings.h"

WorldSettings world_settings;
