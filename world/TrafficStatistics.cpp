/*
 * Defines the one shared record of traffic counters, starting at zero.
 */
#include "world/TrafficStatistics.h"

TrafficStatistics world_traffic_statistics;
