/*
 * Checks the culling of spheres and boxes against a sphere, a set of planes or an unbounded
 * volume. A test in a batch names the code an entry must carry to be looked at and the three codes
 * that can replace it, so the result is read from the entry after the run. Hand-made cases pin
 * down each combination and its ties, and random batches then compare the answers with points
 * sampled from the shapes.
 */
#include "platform/sys_cull.h"

#include "platform/CullTester.h"
#include "tests/fixtures/cull_batch.h"

#include <gtest/gtest.h>

namespace {

// The values are all different, so a result shows which code was written. MATCH left in place
// means that the test did not touch the entry.
enum { MATCH = 1, OUTSIDE = 10, INSIDE = 20, CROSSING = 30, OTHER = 99 };

// The code one entry gets from one test against volume.
int code_after(const CullVolume& volume, int kind, const CullEntry& entry) {
    // A fresh batch with one entry and one test keeps a case free of codes left by another.
    CullBatch batch = empty_batch();
    batch.entries[0] = entry;
    batch.entryCount = 1;
    batch.addTest(volume, kind, MATCH, OUTSIDE, INSIDE, CROSSING);
    sys_cull_tester.run(batch);
    return batch.entries[0].code;
}

CullVolume everything_volume() {
    // Starts from a valid sphere so that the other fields are set, then changes just the mode.
    CullVolume v = sphere_volume({0, 0, 0}, 1);
    v.mode = CULL_EVERYTHING;
    return v;
}

CullEntry sphere_entry(Vector3 c, float r) {
    return entry_of(SampledVolume::sphere(c, r), MATCH);
}
CullEntry box_entry(Vector3 c, Vector3 h) {
    return entry_of(SampledVolume::aabb(c, h), MATCH);
}

} // namespace

TEST(SysCull, TestCases) {
    // Worked on the x axis with radius 2: a sphere at 3 with radius 0.5 starts at 2.5 and is
    // outside, with radius 1.5 it starts at 1.5 and crosses. A box at 2.4 with half size 0.5
    // starts at 1.9 and crosses as well.
    const CullVolume sphere = sphere_volume({0, 0, 0}, 2);
    // The faces lie at 2 on each axis. Ties count as crossing: a box at 3 with half size 1 starts
    // exactly at 2 and is not outside, and a box at 1 with half size 1 ends exactly at 2 and is
    // not inside.
    const CullVolume cube = cube_volume(2);
    const CullVolume everything = everything_volume();
    // An unbounded entry crosses the sphere, yet containment in the planes or in the unbounded
    // volume answers INSIDE for it.
    const CullEntry all = entry_of_kind(CULL_ENTRY_EVERYTHING, MATCH);
    // An empty entry is outside the sphere and the planes in both kinds of test, but the unbounded
    // volume contains it like any other entry.
    const CullEntry none = entry_of_kind(CULL_ENTRY_NOTHING, MATCH);
    // An entry kind without a rule keeps its code, as does a combination of volume and test kind
    // that has no rule.
    const CullEntry unknown = entry_of_kind(7, MATCH);
    const struct {
        const char* what;
        // A reference, so the volumes above must outlive the rows.
        const CullVolume& volume;
        int kind;
        CullEntry entry;
        // An overlap test answers OUTSIDE or CROSSING even for an entry that lies well within the
        // volume; INSIDE comes from containment alone.
        int expected;
    } rows[] = {
        {"sphere overlap, far sphere", sphere, CULL_OVERLAP, sphere_entry({3, 0, 0}, 0.5f),
         OUTSIDE},
        {"sphere overlap, touching sphere", sphere, CULL_OVERLAP, sphere_entry({3, 0, 0}, 1.5f),
         CROSSING},
        {"sphere overlap, far box", sphere, CULL_OVERLAP, box_entry({3, 0, 0}, {0.5f, 1, 1}),
         OUTSIDE},
        {"sphere overlap, near box", sphere, CULL_OVERLAP, box_entry({2.4f, 0, 0}, {0.5f, 1, 1}),
         CROSSING},
        {"sphere overlap, inner sphere", sphere, CULL_OVERLAP, sphere_entry({0, 0, 0}, 0.5f),
         CROSSING},
        {"sphere overlap, everything", sphere, CULL_OVERLAP, all, CROSSING},
        {"sphere overlap, nothing", sphere, CULL_OVERLAP, none, OUTSIDE},
        {"sphere overlap, unknown kind", sphere, CULL_OVERLAP, unknown, MATCH},

        {"sphere contain, inner sphere", sphere, CULL_CONTAIN, sphere_entry({0.5f, 0, 0}, 1),
         INSIDE},
        {"sphere contain, far sphere", sphere, CULL_CONTAIN, sphere_entry({3, 0, 0}, 0.5f),
         OUTSIDE},
        {"sphere contain, crossing sphere", sphere, CULL_CONTAIN, sphere_entry({1.5f, 0, 0}, 1),
         CROSSING},
        // A sphere around the volume holds it; it does not lie inside.
        {"sphere contain, sphere around", sphere, CULL_CONTAIN, sphere_entry({0, 0, 0}, 5),
         CROSSING},
        {"sphere contain, inner box", sphere, CULL_CONTAIN,
         box_entry({0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}), INSIDE},
        // Its corner (2.1, 0.9, 0.9) lies out of the sphere.
        {"sphere contain, box reaching out", sphere, CULL_CONTAIN,
         box_entry({1.2f, 0, 0}, {0.9f, 0.9f, 0.9f}), CROSSING},
        // A box around the volume holds it; it does not lie inside.
        {"sphere contain, box around", sphere, CULL_CONTAIN, box_entry({0, 0, 0}, {5, 5, 5}),
         CROSSING},
        {"sphere contain, far box", sphere, CULL_CONTAIN, box_entry({5, 0, 0}, {1, 1, 1}), OUTSIDE},
        {"sphere contain, everything", sphere, CULL_CONTAIN, all, CROSSING},
        {"sphere contain, nothing", sphere, CULL_CONTAIN, none, OUTSIDE},

        {"everything contain, sphere", everything, CULL_CONTAIN, sphere_entry({50, 0, 0}, 1),
         INSIDE},
        {"everything contain, box", everything, CULL_CONTAIN, box_entry({0, 0, 0}, {1, 1, 1}),
         INSIDE},
        {"everything contain, everything", everything, CULL_CONTAIN, all, INSIDE},
        {"everything contain, nothing", everything, CULL_CONTAIN, none, INSIDE},
        {"everything overlap is an empty cell", everything, CULL_OVERLAP, all, MATCH},
        {"kind 3 is an empty cell", sphere, 3, sphere_entry({0, 0, 0}, 1), MATCH},

        {"planes overlap, sphere beyond a plane", cube, CULL_OVERLAP, sphere_entry({3, 0, 0}, 0.5f),
         OUTSIDE},
        {"planes overlap, sphere across a plane", cube, CULL_OVERLAP,
         sphere_entry({2.3f, 0, 0}, 0.5f), CROSSING},
        {"planes overlap, box beyond a plane", cube, CULL_OVERLAP, box_entry({4, 0, 0}, {1, 1, 1}),
         OUTSIDE},
        {"planes overlap, box across a plane", cube, CULL_OVERLAP, box_entry({3, 0, 0}, {1, 1, 1}),
         CROSSING},
        {"planes overlap, inner sphere", cube, CULL_OVERLAP, sphere_entry({0, 0, 0}, 1), CROSSING},
        {"planes overlap, everything", cube, CULL_OVERLAP, all, CROSSING},
        {"planes overlap, nothing", cube, CULL_OVERLAP, none, OUTSIDE},

        {"planes contain, inner sphere", cube, CULL_CONTAIN, sphere_entry({0.5f, 0, 0}, 1), INSIDE},
        {"planes contain, sphere across", cube, CULL_CONTAIN, sphere_entry({1.5f, 0, 0}, 1),
         CROSSING},
        {"planes contain, sphere beyond", cube, CULL_CONTAIN, sphere_entry({3.5f, 0, 0}, 1),
         OUTSIDE},
        {"planes contain, inner box", cube, CULL_CONTAIN, box_entry({0, 0, 0}, {1, 1, 1}), INSIDE},
        {"planes contain, small box", cube, CULL_CONTAIN, box_entry({1, 0, 0}, {0.5f, 0.5f, 0.5f}),
         INSIDE},
        {"planes contain, box across", cube, CULL_CONTAIN, box_entry({1, 0, 0}, {1, 1, 1}),
         CROSSING},
        {"planes contain, everything", cube, CULL_CONTAIN, all, INSIDE},
        {"planes contain, nothing", cube, CULL_CONTAIN, none, OUTSIDE},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(code_after(row.volume, row.kind, row.entry), row.expected) << row.what;
    }
}

TEST(SysCull, OnlyEntriesWithTheMatchCodeChange) {
    CullVolume sphere = sphere_volume({0, 0, 0}, 2);
    CullBatch batch = empty_batch();
    for (int i = 0; i < CullBatch::kMaxEntries; ++i) {
        // The centers move out along x, so the outcomes vary: entry 0 ends at 0.5 and is inside,
        // entry 2 spans 1.5 to 2.5 and crosses, entry 4 starts at 3.5 and is outside.
        batch.entries[i] = sphere_entry({static_cast<float>(i), 0, 0}, 0.5f);
        // Odd entries carry a code the test does not ask for, so skipped and tested entries
        // alternate within one batch.
        batch.entries[i].code = i % 2 == 0 ? MATCH : OTHER;
    }
    batch.entryCount = CullBatch::kMaxEntries;
    batch.addTest(sphere, CULL_CONTAIN, MATCH, OUTSIDE, INSIDE, CROSSING);
    sys_cull_tester.run(batch);
    for (int i = 0; i < CullBatch::kMaxEntries; ++i) {
        if (i % 2 == 1) {
            EXPECT_EQ(batch.entries[i].code, OTHER) << "entry " << i;
        } else {
            // Which of the three codes was written does not matter here, just that the entry was
            // tested.
            EXPECT_NE(batch.entries[i].code, MATCH) << "entry " << i;
        }
    }
}

TEST(SysCull, NoPlanesHoldEverySphereAndBox) {
    CullVolume open;
    // With no plane to reject anything, containment holds for whatever is given, however far out.
    // Overlap still reports CROSSING, since it has no inside answer.
    open.setPlanes(0, nullptr);
    const CullEntry entries[] = {sphere_entry({100, 0, 0}, 1), box_entry({0, -50, 0}, {9, 9, 9})};
    for (const CullEntry& entry : entries) {
        EXPECT_EQ(code_after(open, CULL_CONTAIN, entry), INSIDE);
        EXPECT_EQ(code_after(open, CULL_OVERLAP, entry), CROSSING);
    }
}

// "Inside" is only given to an entry that lies wholly inside the volume;
// "outside" only to one that has no sampled point in it.
TEST(SysCull, AnswersAreSoundOverRandomEntries) {
    // A fixed seed, so a failing round can be run again with the same shapes.
    MathRandom random(71);
    int insides = 0;
    int outsides = 0;
    for (int round = 0; round < 1500; ++round) {
        // Together with the kind below this cycles through four pairs: round 0 is sphere and
        // contain, 1 planes and contain, 2 sphere and overlap, 3 planes and overlap.
        CullVolume volume = round % 2 == 0
                                ? sphere_volume(random.vector(-1, 1), random.uniform(0.5f, 4.0f))
                                : random_planes(random);
        int kind = round % 4 < 2 ? CULL_CONTAIN : CULL_OVERLAP;
        CullBatch batch = empty_batch();
        // The shapes are kept beside the entries made from them, because the samples are taken
        // after the run.
        SampledVolume shapes[CullBatch::kMaxEntries];
        for (int i = 0; i < CullBatch::kMaxEntries; ++i) {
            shapes[i] = random_volume(random, i % 2 == 1);
            batch.entries[i] = entry_of(shapes[i], MATCH);
        }
        batch.entryCount = CullBatch::kMaxEntries;
        ASSERT_EQ(batch.addTest(volume, kind, MATCH, OUTSIDE, INSIDE, CROSSING), 0);
        ASSERT_EQ(sys_cull_tester.run(batch), 0);
        for (int i = 0; i < CullBatch::kMaxEntries; ++i) {
            int code = batch.entries[i].code;
            SCOPED_TRACE(testing::Message()
                         << "round " << round << " entry " << i << " code " << code);
            // MATCH must not survive, as every entry here is of a known kind, and INSIDE may come
            // from containment alone. CROSSING promises nothing about the shape, so it gets no
            // further check.
            ASSERT_TRUE(code == OUTSIDE || code == CROSSING ||
                        (code == INSIDE && kind == CULL_CONTAIN));
            std::vector<Vector3> points = shapes[i].samples();
            if (code == INSIDE) {
                ++insides;
                for (const Vector3& p : points) {
                    // The tolerance widens the volume here and narrows it in the outside check, so
                    // rounding at the surface fails neither.
                    ASSERT_TRUE(volume_holds(volume, p, 1e-4f));
                }
            } else if (code == OUTSIDE) {
                ++outsides;
                for (const Vector3& p : points) {
                    ASSERT_FALSE(volume_holds(volume, p, -1e-4f));
                }
                // Samples can miss a thin overlap between two shapes, so for a sphere volume the
                // shapes themselves are tested against each other too.
                if (volume.mode == CULL_SPHERE) {
                    ASSERT_FALSE(SampledVolume::sphere(volume.sphereCenter, volume.sphereRadius)
                                     .touches(shapes[i]));
                }
            }
        }
    }
    // Without these counts the test would also pass if nearly every answer were CROSSING.
    EXPECT_GT(insides, 500);
    EXPECT_GT(outsides, 500);
}
