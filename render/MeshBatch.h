#pragma once

#include "platform/T_List.h"

#include <cstdint>

struct DrawBatch;
struct IndexBuffer;
struct MaterialState;
struct VertexBuffer;

// One draw batch of a mesh section: a vertex and an index buffer filled from
// the subsets of its list, with what the scene code reads beside them (the
// triangle centres, three floats each, and a copy of the batch-relative
// indices). Built counts are what the buffers hold, counted counts the sums
// over the list. The section owns its batches until a buffer-release job
// takes the whole array over. Game thread, then the job worker.
struct MeshBatch {
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    std::int32_t vertexCapacity = 0;
    std::int32_t indexCapacity = 0;
    float* centres = nullptr;           // indexCapacity / 3 triangles
    std::uint32_t* indexCopy = nullptr; // indexCapacity indices
    std::int32_t builtVertices = 0;
    std::int32_t builtIndices = 0;
    std::int32_t countedVertices = 0;
    std::int32_t countedIndices = 0;
    T_List subsets;
};

// Releases the batch's buffers (the counters follow) and frees its centres
// and index copy; the batch stays, empty. Any thread.
void rnd_release_batch_buffers(MeshBatch* batch);

// Whether the batch has nothing to draw: no built vertices or indices, or no
// vertex buffer.
bool rnd_batch_empty(const MeshBatch* batch);
// A section's draw-link record filled from one batch, drawn through state.
void rnd_fill_record(DrawBatch& record, const MeshBatch* batch, MaterialState* state);
