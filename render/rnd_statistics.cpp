/*
 * Defines the single shared set of renderer counters and the reset that zeroes it.
 */
#include "render/rnd_statistics.h"

RenderStatistics rnd_statistics;

void RenderStatistics::reset() {
    // The counters are zeroed one by one, so a count arriving from the job worker during a reset
    // lands either before or after its own zero.
    for (std::atomic<std::uint32_t>* counter :
         {&meshVertices, &vertexBuffers, &vertexBufferBytes, &indexBuffers, &indexBufferBytes,
          &textures, &textureBytes, &renderTargets, &renderTargetBytes, &visibleObjects,
          &visibleStatic}) {
        counter->store(0, std::memory_order_relaxed);
    }
    for (std::atomic<std::uint32_t>& counter : occlusion) {
        counter.store(0, std::memory_order_relaxed);
    }
    for (std::atomic<std::uint32_t>& counter : driver) {
        counter.store(0, std::memory_order_relaxed);
    }
}
