/*
 * Keeps a smoothed average and a 64-frame maximum per measured time, searching the ring again only
 * when a smaller value overwrites the maximum's slot.
 */
#include "world/FrameStatistics.h"

FrameStatistics world_frame_statistics;

void FrameTimeStatistic::record(float value, uint32_t frame) {
    average += (value - average) * 0.1f;
    // Masking wraps the frame number: frame 130 lands in slot 2.
    int slot = static_cast<int>(frame & (RING_SIZE - 1));
    ring[slot] = value;
    if (value >= maximum) {
        maximum = value;
        maximumIndex = slot;
        return;
    }
    if (slot != maximumIndex) {
        return;
    }
    maximum = ring[0];
    maximumIndex = 0;
    for (int i = 1; i < RING_SIZE; ++i) {
        if (ring[i] >= maximum) {
            maximum = ring[i];
            maximumIndex = i;
        }
    }
}
