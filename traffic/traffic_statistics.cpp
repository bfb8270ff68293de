/*
 * Defines the global traffic_statistics object, which has static storage duration.
 */
#include "traffic/traffic_statistics.h"

TrafficStatistics traffic_statistics;
