/*
 * Tells whether a mesh batch has nothing to draw, and describes a built batch as a record that
 * draws it from its start.
 */
#include "render/MeshBatch.h"
#include "render/d3d8/DrawBatch.h"

bool rnd_batch_empty(const MeshBatch* batch) {
    return batch == nullptr || batch->builtVertices <= 0 || batch->builtIndices <= 0 ||
           batch->vertexBuffer == nullptr;
}

void rnd_fill_record(DrawBatch& record, const MeshBatch* batch, MaterialState* state) {
    record.vertices = batch->vertexBuffer;
    record.indices = batch->indexBuffer;
    record.vertexCount = static_cast<std::uint16_t>(batch->builtVertices);
    // Three indices make a triangle, so 36 give 12; the count must fit 16 bits.
    record.triangleCount = static_cast<std::uint16_t>(batch->builtIndices / 3);
    record.baseVertex = 0;
    record.startIndex = 0;
    record.strips = nullptr;
    record.material = state;
}
