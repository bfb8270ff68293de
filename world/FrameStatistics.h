#pragma once

#include <cstdint>

// One measured time per frame (seconds): its smoothed average, its maximum
// over the last 64 frames and the ring of those 64 values, indexed by the
// frame number & 63.
class FrameTimeStatistic {
public:
    static constexpr int RING_SIZE = 64;

    // Moves the average by 0.1 x (value - average) and stores value in the
    // ring slot of frame. A value at or above the maximum becomes it at once;
    // a smaller value over the maximum's own slot makes the ring be searched
    // again from slot 0, the last of equal values winning.
    void record(float value, uint32_t frame);

    float average = 0.0f;
    float maximum = 0.0f;
    int maximumIndex = 0;
    float ring[RING_SIZE] = {};
};

// The main loop's frame statistics: render time (the render call) and frame
// time (the whole frame). The computer drivers and the statistics overlay
// read the averages, the overlay also the maxima. One static record
// (world_frame_statistics), written once per frame on the game thread.
struct FrameStatistics {
    FrameTimeStatistic render;
    FrameTimeStatistic frame;
};

extern FrameStatistics world_frame_statistics;
