// Building a section: pending subsets are placed into draw batches, and the
// device buffers of batches whose contents changed are filled again.
#include "host/d3d8/d3d8_types.h"
#include "platform/sys_byteorder.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/VertexBuffer.h"
#include "render/rnd_statistics.h"

#include <cstring>
#include <new>

namespace {

// A material counts as skinned unless its first three bone entries are exactly 0, -1, -1.
std::uint32_t buffer_usage(const MeshSection* s) {
    const std::int16_t* bones = s->material.bones;
    bool skinned = bones[0] != 0 || bones[1] != -1 || bones[2] != -1;
    return skinned ? rnd_skinned_usage : D3DUSAGE_DYNAMIC;
}

// Batch i, appended (zeroed) when the array ends before it; null when it
// cannot be made.
MeshBatch* batch_at(MeshSection* s, int i) {
    // CMS_Build moves to index i + 1 only after batch i exists, so i is at most batchCount and
    // appending one batch is enough.
    if (i < s->batchCount) {
        return s->batches[i];
    }
    auto** grown = new (std::nothrow) MeshBatch*[s->batchCount + 1];
    auto* batch = new (std::nothrow) MeshBatch();
    // Both allocations are settled before the section is touched, so a failure leaves its batch
    // array as it was.
    if (grown == nullptr || batch == nullptr) {
        delete[] grown;
        delete batch;
        return nullptr;
    }
    for (int n = 0; n < s->batchCount; ++n) {
        grown[n] = s->batches[n];
    }
    grown[s->batchCount] = batch;
    delete[] s->batches;
    s->batches = grown;
    ++s->batchCount;
    return batch;
}

// Reads the position from the first 12 bytes of a vertex. A format without positions or an index
// past the subset's vertices gives the origin, which keeps the centre calculation from reading
// beyond the vertex data.
void position_of(const MeshSection* s, const MeshSubset* subset, std::uint32_t vertex, float* out) {
    if ((s->format & RND_VF_POSITION) == 0 ||
        vertex >= static_cast<std::uint32_t>(subset->vertexCount)) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    std::memcpy(out, subset->vertices + static_cast<std::size_t>(vertex) * s->stride, 12);
}

// Fills the batch's buffers from its list, which holds vertices and indices
// in all; the capacities given. Buffers too small (or not needed) are
// released first, missing ones made.
void fill(MeshSection* s, MeshBatch* b, int vertices, int indices, int vertexCapacity,
          int indexCapacity, std::uint32_t usage) {
    // The statistics are lowered by the capacity the buffer was made with, so this has to come
    // before vertexCapacity is rewritten below.
    if (b->vertexBuffer != nullptr && (b->vertexCapacity < vertices || vertices == 0)) {
        rnd_count(rnd_statistics.vertexBuffers, -1);
        rnd_count(rnd_statistics.vertexBufferBytes,
                  -static_cast<std::int64_t>(b->vertexCapacity) * b->vertexBuffer->stride);
        delete b->vertexBuffer;
        b->vertexBuffer = nullptr;
    }
    // The index buffer, its copy and the centres share one capacity and are released together. A
    // capacity of 300 is kept when 240 indices are needed.
    if (b->indexCapacity < indices || indices == 0) {
        if (b->indexBuffer != nullptr) {
            rnd_count(rnd_statistics.indexBuffers, -1);
            rnd_count(rnd_statistics.indexBufferBytes,
                      -2 * static_cast<std::int64_t>(b->indexBuffer->indexCount));
            delete b->indexBuffer;
            b->indexBuffer = nullptr;
        }
        delete[] b->centres;
        delete[] b->indexCopy;
        b->centres = nullptr;
        b->indexCopy = nullptr;
        b->indexCapacity = 0;
    }
    // Recorded before any buffer is made, so the comparison at the end of CMS_Build sees this
    // batch as built even when the device refuses a buffer.
    b->builtVertices = vertices;
    b->builtIndices = indices;
    if (vertices == 0) {
        b->vertexCapacity = 0;
        return;
    }
    if (b->vertexBuffer == nullptr) {
        b->vertexCapacity = vertexCapacity;
        b->vertexBuffer = new VertexBuffer(vertexCapacity, s->fvf, usage);
        // A wrapper without a device buffer is deleted and not counted, so the statistics cover
        // only buffers that exist. The null pointer makes the next fill try again.
        if (b->vertexBuffer->d3dBuffer == nullptr) {
            delete b->vertexBuffer;
            b->vertexBuffer = nullptr;
        } else {
            rnd_count(rnd_statistics.vertexBuffers, 1);
            rnd_count(rnd_statistics.vertexBufferBytes,
                      static_cast<std::int64_t>(vertexCapacity) * b->vertexBuffer->stride);
        }
    }
    if (indexCapacity > 0 && b->indexCopy == nullptr) {
        b->indexCapacity = indexCapacity;
        b->indexCopy = new (std::nothrow) std::uint32_t[indexCapacity]();
        // Three floats for every whole triangle plus one spare triple: a capacity of 7 gives 9
        // floats.
        b->centres = new (std::nothrow) float[(indexCapacity / 3) * 3 + 3]();
    }
    if (indexCapacity > 0 && b->indexBuffer == nullptr) {
        // The count is in groups of three, rounded up: 7 indices ask for 3.
        b->indexBuffer = new IndexBuffer((indexCapacity + 2) / 3, usage);
        if (b->indexBuffer->d3dBuffer == nullptr) {
            delete b->indexBuffer;
            b->indexBuffer = nullptr;
        } else {
            rnd_count(rnd_statistics.indexBuffers, 1);
            rnd_count(rnd_statistics.indexBufferBytes,
                      2 * static_cast<std::int64_t>(b->indexBuffer->indexCount));
        }
    }

    void* vertexData = nullptr;
    // A failed lock only skips the copying. The walk below still has to run, because the index
    // pass needs every firstVertex.
    if (b->vertexBuffer != nullptr && !b->vertexBuffer->lock(0, 0, &vertexData, 0)) {
        vertexData = nullptr;
    }
    int running = 0;
    for (T_ListNode* node = b->subsets.first(); node != nullptr; node = node->next()) {
        auto* subset = static_cast<MeshSubset*>(node);
        // Subsets of 100 and 50 vertices start at 0 and 100, so local index 7 of the second one
        // becomes 107 in the batch.
        subset->firstVertex = running;
        if (vertexData != nullptr && subset->vertexCount > 0) {
            std::memcpy(static_cast<std::uint8_t*>(vertexData) +
                            static_cast<std::size_t>(running) * s->stride,
                        subset->vertices,
                        static_cast<std::size_t>(subset->vertexCount) * s->stride);
        }
        running += subset->vertexCount;
    }
    if (vertexData != nullptr) {
        b->vertexBuffer->unlock();
    }

    void* indexData = nullptr;
    if (b->indexBuffer != nullptr && !b->indexBuffer->lock(0, 0, &indexData, 0)) {
        indexData = nullptr;
    }
    auto* out = static_cast<std::uint8_t*>(indexData);
    int at = 0;
    float corner[3][3];
    for (T_ListNode* node = b->subsets.first(); node != nullptr; node = node->next()) {
        auto* subset = static_cast<MeshSubset*>(node);
        subset->firstIndex = at;
        // at runs on across the subsets, and the capacity test stops it at the end of indexCopy
        // even if the list holds more indices than were counted.
        for (int n = 0; n < subset->indexCount && at < b->indexCapacity; ++n, ++at) {
            std::uint32_t local = rnd_subset_index(subset, n);
            std::uint32_t value = static_cast<std::uint32_t>(subset->firstVertex) + local;
            if (out != nullptr) {
                sys_write_u16le(out + 2 * at, static_cast<std::uint16_t>(value));
            }
            if (b->indexCopy != nullptr) {
                b->indexCopy[at] = value;
            }
            // Uses the local index because it reads the subset's own vertices, so the centres do
            // not depend on the vertex buffer being locked.
            position_of(s, subset, local, corner[at % 3]);
            // Every third index completes a triangle: at = 5 closes triangle 1 and writes floats 3
            // to 5. Since at is not restarted per subset, corners match triangles only while the
            // index counts of the subsets are multiples of three.
            if (at % 3 == 2 && b->centres != nullptr) {
                float* centre = b->centres + 3 * (at / 3);
                for (int k = 0; k < 3; ++k) {
                    centre[k] = (corner[0][k] + corner[1][k] + corner[2][k]) * 0.33333334f;
                }
            }
        }
    }
    if (indexData != nullptr) {
        b->indexBuffer->unlock();
    }
}

// Reserves room up to the section's limit, so subsets added later can use the same vertex buffer.
// A limit of 1000 with 200 vertices gives 1000; a single subset of 1500 gives 1500.
int capacity_for(const MeshSection* s, int vertices) {
    return s->limit > vertices ? s->limit : vertices;
}

} // namespace

// Places pending subsets in list order into batch i, which only moves forward. r and sum are the
// vertices and indices added to that batch during this call, on top of its counted totals; they
// are folded into the totals when the batch is closed or the walk ends, just before fill needs
// them.
void CMS_Build(MeshSection* s, int force) {
    if (s->needsBuild == 0) {
        return;
    }
    const std::uint32_t usage = buffer_usage(s);
    CMS_Count(s);
    int i = 0;
    int r = 0;
    int sum = 0;
    // Subsets that fit no batch stay pending; the walk passes over them.
    T_ListNode* node = s->pending.first();
    while (node != nullptr) {
        auto* subset = static_cast<MeshSubset*>(node);
        // Read before the subset can be unlinked, since appending it to a batch changes its links.
        T_ListNode* following = node->next();
        MeshBatch* batch = batch_at(s, i);
        if (batch == nullptr) {
            break;
        }
        const int c = subset->vertexCount;
        const int held = batch->countedVertices + r;
        // The section's limit is exclusive and the fixed maximum inclusive: with a limit of 1000,
        // a batch holding 600 vertices takes 399 more but not 400.
        const bool fits = s->limit > 0 ? c + held < s->limit : c + held <= RND_BATCH_MOST_VERTICES;
        // Requiring held > 0 guarantees progress. The node is not advanced here, so closing empty
        // batches as well would repeat without end for a subset that fits nowhere.
        if (!fits && held > 0) {
            // The batch is closed with what it has; the subset tries the next.
            batch->builtVertices = batch->countedVertices;
            batch->builtIndices = batch->countedIndices;
            batch->countedVertices += r;
            batch->countedIndices += sum;
            fill(s, batch, batch->countedVertices, batch->countedIndices,
                 capacity_for(s, batch->countedVertices), batch->countedIndices, usage);
            ++i;
            r = 0;
            sum = 0;
            continue;
        }
        // Reached only with an empty batch, because one with contents was closed above. The batch
        // stays open for the next subset.
        if (!fits && c > RND_BATCH_MOST_VERTICES) {
            // Too large for 16-bit indices: never built.
            subset->firstVertex = -1;
            subset->firstIndex = -1;
            node = following;
            continue;
        }
        // It fits, or it is too large for the limit and gets this empty
        // batch to itself.
        subset->unlink();
        batch->subsets.append(subset);
        r += c;
        sum += subset->indexCount;
        node = following;
    }
    // Fills the batch left open by the walk if it gained both vertices and indices; other
    // differences between built and counted totals are left to the loop below.
    if (r != 0 && sum != 0 && i < s->batchCount) {
        MeshBatch* batch = s->batches[i];
        batch->countedVertices += r;
        batch->countedIndices += sum;
        fill(s, batch, batch->countedVertices, batch->countedIndices,
             capacity_for(s, batch->countedVertices), batch->countedIndices, usage);
    }
    CMS_Count(s);
    for (int n = 0; n < s->batchCount; ++n) {
        MeshBatch* batch = s->batches[n];
        // Only totals are compared, so a change that leaves both counts equal is picked up here
        // only when force is nonzero.
        if (force != 0 || batch->builtVertices != batch->countedVertices ||
            batch->builtIndices != batch->countedIndices) {
            fill(s, batch, batch->countedVertices, batch->countedIndices,
                 capacity_for(s, batch->countedVertices), batch->countedIndices, usage);
        }
    }
    // Cleared even when subsets remain pending, so one that is too large to build does not cause
    // another pass on every call.
    s->needsBuild = 0;
}
