#pragma once

#include <atomic>
#include <cstdint>

// What the renderer has in use: the resource engine's budget pass holds the
// live mesh vertices against "mem_vertex_max"/"_min" and the texture bytes
// against "mem_texture_max"/"_min"; the debug overlay shows the counts. The
// mesh code counts subsets and buffers, the texture code device textures (in
// their own format and switched to the render-target format). Buffer-release
// jobs count down on the job worker, so every counter is atomic.
struct RenderStatistics {
    std::atomic<std::uint32_t> meshVertices{0}; // vertices of live subsets
    std::atomic<std::uint32_t> vertexBuffers{0};
    std::atomic<std::uint32_t> vertexBufferBytes{0}; // capacity x stride
    std::atomic<std::uint32_t> indexBuffers{0};
    std::atomic<std::uint32_t> indexBufferBytes{0}; // 2 per index
    std::atomic<std::uint32_t> textures{0};
    std::atomic<std::uint32_t> textureBytes{0};
    std::atomic<std::uint32_t> renderTargets{0};
    std::atomic<std::uint32_t> renderTargetBytes{0};
    // Of the frame: the object entries the camera views drew, and of those
    // the static ones.
    std::atomic<std::uint32_t> visibleObjects{0};
    std::atomic<std::uint32_t> visibleStatic{0};
    // The occlusion test's counters and the render driver's, shown by the
    // debug overlay (which sets the occlusion counters back to 0).
    std::atomic<std::uint32_t> occlusion[4] = {0, 0, 0, 0};
    std::atomic<std::uint32_t> driver[3] = {0, 0, 0};

    // Every counter back to 0 (tests).
    void reset();
};

extern RenderStatistics rnd_statistics;

// Adds to (or, with a negative amount, takes from) one counter.
inline void rnd_count(std::atomic<std::uint32_t>& counter, std::int64_t amount) {
    counter.fetch_add(static_cast<std::uint32_t>(amount), std::memory_order_relaxed);
}
