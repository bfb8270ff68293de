/*
 * Defines the one shared counter object, zeroed by its member initialisers.
 */
#include "resources/ResourceStatistics.h"

ResourceStatistics res_statistics;
