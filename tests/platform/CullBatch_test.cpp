/*
 * Checks how a batch takes on a test: addTest looks up a function by volume mode and test kind,
 * stores it with the volume's address and four codes in the next slot, and returns that slot's
 * index. A pair without a function still uses up a slot, with a null function in it. Two slots are
 * available, and a further test is refused with -1.
 */
#include "platform/CullBatch.h"

#include "platform/sys_cull.h"
#include "tests/fixtures/cull_batch.h"

#include <gtest/gtest.h>

TEST(CullBatch, AddTestTakesItsFunctionFromModeTimesEightPlusKind) {
    // Mode and kind need separate range checks, because a sum can land in a valid cell: mode 2
    // with kind 9 gives 2 * 8 + 9 = 25, the same cell as mode 3 with kind 1.
    static const struct {
        int mode;
        int kind;
        CullTestFunction expected;
    } rows[] = {
        {CULL_SPHERE, CULL_OVERLAP, sys_cull_sphere_overlap},
        {CULL_SPHERE, CULL_CONTAIN, sys_cull_sphere_contain},
        {CULL_EVERYTHING, CULL_CONTAIN, sys_cull_everything_contain},
        {CULL_PLANES, CULL_OVERLAP, sys_cull_planes_overlap},
        {CULL_PLANES, CULL_CONTAIN, sys_cull_planes_contain},
        // Empty cells.
        {CULL_EVERYTHING, CULL_OVERLAP, nullptr},
        {CULL_SPHERE, 3, nullptr},
        {CULL_PLANES, 3, nullptr},
        {CULL_SPHERE, 0, nullptr},
        {1, CULL_OVERLAP, nullptr},
        {CULL_PLANES, 7, nullptr},
        // Outside the table: no function, and no neighbouring cell either.
        {CULL_EVERYTHING, 9, nullptr}, // cell 25 would be planes overlap
        {1, 10, nullptr},              // cell 18 would be everything contain
        {CULL_SPHERE, -1, nullptr},
        {-1, CULL_CONTAIN, nullptr},
        {4, CULL_OVERLAP, nullptr},
        {CULL_PLANES, 8, nullptr},
    };
    for (const auto& row : rows) {
        CullVolume volume = sphere_volume({0, 0, 0}, 1);
        volume.mode = row.mode;
        CullBatch batch = empty_batch();
        batch.tests[0] = sys_cull_planes_contain; // overwritten by addTest
        EXPECT_EQ(batch.addTest(volume, row.kind, 1, 2, 3, 4), 0);
        EXPECT_EQ(batch.tests[0], row.expected) << "mode " << row.mode << " kind " << row.kind;
        EXPECT_EQ(batch.testCount, 1);
        // The batch keeps a pointer, not a copy, so the volume must outlive the batch's use of it.
        EXPECT_EQ(batch.volumes[0], &volume);
    }
}

TEST(CullBatch, TakesTwoTestsAndRefusesAThird) {
    CullVolume sphere = sphere_volume({0, 0, 0}, 1);
    CullVolume cube = cube_volume(2);
    CullBatch batch = empty_batch();
    EXPECT_EQ(batch.addTest(sphere, CULL_OVERLAP, 1, 2, 3, 4), 0);
    EXPECT_EQ(batch.addTest(cube, CULL_CONTAIN, 5, 6, 7, 8), 1);
    EXPECT_EQ(batch.volumes[1], &cube);
    EXPECT_EQ(batch.matchCodes[1], 5);
    EXPECT_EQ(batch.outsideCodes[1], 6);
    EXPECT_EQ(batch.insideCodes[1], 7);
    EXPECT_EQ(batch.crossingCodes[1], 8);
    EXPECT_EQ(batch.tests[1], sys_cull_planes_contain);

    // The refused call must leave every byte as it was, including the count and the codes already
    // stored.
    CullBatch before = batch;
    EXPECT_EQ(batch.addTest(sphere, CULL_CONTAIN, 9, 9, 9, 9), -1);
    EXPECT_EQ(std::memcmp(&batch, &before, sizeof batch), 0);
}
