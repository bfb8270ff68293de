#pragma once

#include <cstdint>

struct IndexBuffer;
struct MaterialState;
struct VertexBuffer;

// One strip of a batch: its first vertex and its vertex count.
struct DrawStrip {
    std::uint16_t start;
    std::uint16_t count;
};

// The unit the driver draws: geometry of one mesh section with the material
// state it is drawn through. With an index buffer the triangles are the
// triangle count from the start index over the vertex count from the base
// vertex; without one, the triangle count from the base vertex; then each
// strip of the list (ended by a count of 0; null for none). The textures are
// the material state's slots. A section's draw-link record is a batch with
// base vertex and start index 0 and no strips.
struct DrawBatch {
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    std::uint16_t vertexCount = 0;
    std::uint16_t triangleCount = 0;
    std::uint16_t baseVertex = 0;
    std::uint16_t startIndex = 0;
    const DrawStrip* strips = nullptr;
    MaterialState* material = nullptr;
};
