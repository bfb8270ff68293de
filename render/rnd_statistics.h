#pragma once

#include <cstdint>

// What the renderer has in use, as the resource engine's budget pass holds it
// against "mem_vertex_max"/"_min" and "mem_texture_max"/"_min". Kept by the
// renderer's mesh and texture code; game thread only.
struct RenderStatistics {
    std::uint32_t meshVertices = 0;
    std::uint32_t textureBytes = 0;
};

extern RenderStatistics rnd_statistics;
