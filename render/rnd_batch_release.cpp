// The buffer-release job of mesh sections: device buffers of released
// sections are freed on the job worker, never on the caller's thread.
#include "platform/Job.h"
#include "platform/sys_clock.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/VertexBuffer.h"
#include "render/rnd_statistics.h"

#include <atomic>
#include <new>

namespace {

// Release jobs submitted and not yet run: the device must outlive them.
std::atomic<int> pending_releases{0};

// Owns a batch array taken from a section; its subsets have gone back to
// their section before.
class BatchReleaseJob : public Job {
public:
    BatchReleaseJob(MeshBatch** batches, int count) : batches(batches), count(count) {}

    void run() override {
        for (int n = 0; n < count; ++n) {
            rnd_release_batch_buffers(batches[n]);
            delete batches[n];
        }
        delete[] batches;
        delete this;
        pending_releases.fetch_sub(1);
    }

private:
    MeshBatch** batches;
    int count;
};

} // namespace

void rnd_release_batch_buffers(MeshBatch* batch) {
    if (batch->vertexBuffer != nullptr) {
        rnd_count(rnd_statistics.vertexBuffers, -1);
        rnd_count(rnd_statistics.vertexBufferBytes,
                  -static_cast<std::int64_t>(batch->vertexCapacity) * batch->vertexBuffer->stride);
        delete batch->vertexBuffer;
        batch->vertexBuffer = nullptr;
    }
    if (batch->indexBuffer != nullptr) {
        rnd_count(rnd_statistics.indexBuffers, -1);
        rnd_count(rnd_statistics.indexBufferBytes,
                  -2 * static_cast<std::int64_t>(batch->indexBuffer->indexCount));
        delete batch->indexBuffer;
        batch->indexBuffer = nullptr;
    }
    delete[] batch->centres;
    delete[] batch->indexCopy;
    batch->centres = nullptr;
    batch->indexCopy = nullptr;
    batch->vertexCapacity = 0;
    batch->indexCapacity = 0;
    batch->builtVertices = 0;
    batch->builtIndices = 0;
}

Job* rnd_take_batch_release(MeshSection* section) {
    if (section->batchCount == 0) {
        delete[] section->batches;
        section->batches = nullptr;
        return nullptr;
    }
    // The subsets go back to the section, which deletes them when it dies
    // and builds them into new batches while it lives on.
    for (int n = 0; n < section->batchCount; ++n) {
        T_List& list = section->batches[n]->subsets;
        while (T_ListNode* node = list.first()) {
            auto* subset = static_cast<MeshSubset*>(node);
            subset->unlink();
            subset->firstVertex = -1;
            subset->firstIndex = -1;
            section->pending.append(subset);
        }
    }
    Job* job = new (std::nothrow) BatchReleaseJob(section->batches, section->batchCount);
    if (job == nullptr) {
        // No job to hand the buffers to: released here instead.
        for (int n = 0; n < section->batchCount; ++n) {
            rnd_release_batch_buffers(section->batches[n]);
            delete section->batches[n];
        }
        delete[] section->batches;
    }
    section->batches = nullptr;
    section->batchCount = 0;
    section->totalVertices = 0;
    section->totalIndices = 0;
    section->needsBuild = 1;
    return job;
}

void rnd_submit_batch_release(Job* job) {
    if (job != nullptr) {
        pending_releases.fetch_add(1);
        Job::submit(job);
    }
}

void rnd_wait_batch_releases() {
    while (pending_releases.load() > 0) {
        sys_sleep(1.0f);
    }
}
