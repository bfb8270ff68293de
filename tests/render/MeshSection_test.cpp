/*
 * Checks a mesh section on its own: when its material counts as blended, how its built subsets are
 * walked, and how dropped buffers are waited for. Sections are created, filled with subsets, built
 * into batches and dropped, and dropping leaves the buffers to the job worker. Global counters
 * show what is still held, so they must start at 0.
 */
#include "render/MeshSection.h"

#include "platform/Job.h"
#include "tests/render/MeshTestSupport.h"

#include <atomic>
#include <thread>

namespace {

// Holds the job worker until let go, so jobs queued behind it wait.
class HoldingJob : public Job {
public:
    // Atomic because the test thread sets it while the worker polls it.
    std::atomic<bool> letGo{false};
    void run() override {
        while (!letGo.load()) {
            sys_sleep(1.0f);
        }
    }
};

TEST(MeshSection, BlendingFollowsTheMaterial) {
    static const struct {
        std::uint32_t flags;
        float opacity;
        int blended;
    } rows[] = {
        {RND_MATERIAL_TEXTURE_ALPHA, 1.0f, 1},
        {0, 0.5f, 1},
        {0, 0.99f, 0},
        {RND_MATERIAL_BLEND_CLASS_2, 0.5f, 0},
        {RND_MATERIAL_VERTEX_COLOUR, 0.5f, 0},
        {RND_MATERIAL_TEXTURE_ALPHA | RND_MATERIAL_VERTEX_COLOUR, 1.0f, 1},
    };
    // Texture alpha blends whatever the opacity. Opacity decides only when no flag is set, and
    // 0.99 still counts as opaque.
    for (const auto& row : rows) {
        MeshMaterial m = rnd_test_material();
        m.flags = row.flags;
        m.diffuse[3] = row.opacity;
        MeshSection* s = CMS_Init(nullptr, RND_SECTION_FLAGS, m, RND_VF_QUAD, RND_INDEX_16, 0);
        EXPECT_EQ(CMS_Isblended(s), row.blended) << row.flags << " " << row.opacity;
        CMS_Drop(s);
    }
}

TEST(MeshSection, NextsubsetWalksTheBuiltSubsetsBatchByBatch) {
    rnd_statistics.reset();
    MeshSection* s =
        CMS_Init(nullptr, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_QUAD, RND_INDEX_16, 10);
    // With a limit of 10 vertices, two subsets of 4 fit in a batch and a third would make 12, so
    // four subsets give two batches.
    for (std::uint32_t tag = 1; tag <= 4; ++tag) {
        CMS_Addsubset(s, 4, 3, tag);
    }
    MeshSubset* unbuilt = CMS_Addsubset(s, 0, 0, 9);
    CMS_Removesubset(unbuilt);
    int batch = 0;
    // Before the build there are no batches to walk, although four subsets are waiting.
    EXPECT_EQ(CMS_Nextsubset(s, &batch, nullptr), nullptr);
    CMS_Build(s, 0);
    ASSERT_EQ(s->batchCount, 2);
    std::vector<std::uint32_t> tags;
    std::vector<int> batches;
    batch = 0;
    // The batch index is updated by the call itself when the walk passes into the next batch, so
    // it has to be kept between calls.
    for (MeshSubset* subset = CMS_Nextsubset(s, &batch, nullptr); subset != nullptr;
         subset = CMS_Nextsubset(s, &batch, subset)) {
        tags.push_back(subset->tag);
        batches.push_back(batch);
    }
    EXPECT_EQ(tags, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(batches, (std::vector<int>{0, 0, 1, 1}));
    CMS_Drop(s);
    rnd_test_wait_for_jobs();
    EXPECT_EQ(rnd_statistics.meshVertices.load(), 0u);
}

// The device's release waits for buffers still queued for their release job,
// since they belong to the device.
TEST_F(MeshRecordTest, WaitingForBatchReleasesReturnsOnceTheQueuedBuffersAreFreed) {
    MeshSection* s =
        CMS_Init(nullptr, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_QUAD, RND_INDEX_16, 10);
    CMS_Addsubset(s, 4, 6, 1);
    CMS_Build(s, 0);
    ASSERT_EQ(rnd_statistics.vertexBuffers.load(), 1u);
    HoldingJob holder;
    // Submitted before the drop, so that the release job has to queue behind it.
    Job::submit(&holder);
    CMS_Drop(s);
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
        rnd_wait_batch_releases();
        waited = true;
    });
    // The release job is queued behind the holder: nothing can have run yet.
    EXPECT_FALSE(waited.load());
    EXPECT_EQ(rnd_statistics.vertexBuffers.load(), 1u);
    holder.letGo = true;
    // The release runs after the holder, so once the waiter has returned the holder's run has
    // ended and its stack object may go.
    waiter.join();
    EXPECT_TRUE(waited.load());
    EXPECT_EQ(rnd_statistics.vertexBuffers.load(), 0u);
}

} // namespace
