/*
 * Zero-initialises the world's binding table, so every entry starts null.
 */
#include "world/WorldBindings.h"

WorldBindings world_bindings = {};
