#pragma once

// Process-wide traffic counters for the debug overlay ("Traffic: %d, %d"
// prints the active tracks first). Written by the network elements on the
// game thread.
struct TrafficStatistics {
    // Tracks switched on (in view) over every traffic manager.
    int activeTracks = 0;
};

extern TrafficStatistics traffic_statistics;
