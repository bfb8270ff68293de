/*
 * Checks how a bound grows when spheres, boxes or other bounds are merged into it, and which
 * relation it reports between itself and another volume. Cases worked by hand come first for each
 * operation. Random pairs of volumes then go both through Bound and through SampledVolume, whose
 * own containment and contact tests judge the result. The helpers below convert between the two
 * types, so that both sides see the same shape.
 */
#include "platform/Bound.h"

#include "tests/fixtures/volume_sampler.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// A sphere carries its radius in extent.x; y and z have no meaning in this mode.
Bound sphere_bound(Vector3 c, float r) {
    return Bound{BOUND_SPHERE, c, Vector3{r, 0, 0}};
}
Bound box_bound(Vector3 c, Vector3 h) {
    return Bound{BOUND_AABB, c, h};
}

Bound bound_of(const SampledVolume& v) {
    return v.box ? box_bound(v.center, v.extent) : sphere_bound(v.center, v.extent.x);
}

// Use only with sphere and box bounds: a bound of another mode would come back as a sphere.
SampledVolume volume_of(const Bound& b) {
    return b.mode == BOUND_AABB ? SampledVolume::aabb(b.center, b.extent)
                                : SampledVolume::sphere(b.center, b.extent.x);
}

// The answer is from the bound's side: BOUND_HOLDS means the volume lies in the bound,
// BOUND_INSIDE means the bound lies in the volume.
int classify(const Bound& b, const SampledVolume& v) {
    return v.box ? b.classifyBox(v.center, v.extent) : b.classifySphere(v.center, v.extent.x);
}

void expect_bound(const Bound& b, int mode, Vector3 c, Vector3 e) {
    EXPECT_EQ(b.mode, mode);
    EXPECT_NEAR(b.center.x, c.x, 1e-5f);
    EXPECT_NEAR(b.center.y, c.y, 1e-5f);
    EXPECT_NEAR(b.center.z, c.z, 1e-5f);
    EXPECT_NEAR(b.extent.x, e.x, 1e-5f);
    // For a sphere only the radius in x is compared, so a merge may leave anything in y and z.
    if (mode == BOUND_AABB) {
        EXPECT_NEAR(b.extent.y, e.y, 1e-5f);
        EXPECT_NEAR(b.extent.z, e.z, 1e-5f);
    }
}

} // namespace

TEST(Bound, MergeSphereIntoSphere) {
    Bound b = sphere_bound({0, 0, 0}, 2);
    // The far side of the added sphere is 0.5 + 1 = 1.5 from the centre, within the radius of 2.
    b.mergeSphere({0.5f, 0, 0}, 1); // inside: unchanged
    expect_bound(b, BOUND_SPHERE, {0, 0, 0}, {2, 0, 0});
    // The centres are about 1.12 apart, and 1.12 + 2 is less than 5, so the added sphere covers
    // the old one and is taken as it is.
    b.mergeSphere({0.5f, 1, 0}, 5); // around it: replaces
    expect_bound(b, BOUND_SPHERE, {0.5f, 1, 0}, {5, 0, 0});

    Bound apart = sphere_bound({0, 0, 0}, 1);
    // Together the spheres span x from -1 to 5, which gives a radius of 3 around x = 2.
    apart.mergeSphere({4, 0, 0}, 1);
    expect_bound(apart, BOUND_SPHERE, {2, 0, 0}, {3, 0, 0});
}

TEST(Bound, MergeBoxIntoSphereUsesItsCircumscribedSphere) {
    const float g = std::sqrt(3.0f);
    Bound b = sphere_bound({0, 0, 0}, 1);
    b.mergeBox({5, 0, 0}, {1, 1, 1});
    // The box's half diagonal is g, about 1.732, so its sphere reaches x = 6.732. The span from -1
    // to there is 7.732 long, hence a radius of 3.866 and a centre at 6.732 - 3.866 = 2.866.
    float grown = (5 + 1 + g) / 2;
    expect_bound(b, BOUND_SPHERE, {5 - (grown - g), 0, 0}, {grown, 0, 0});

    Bound holds = sphere_bound({0, 0, 0}, 10);
    // The box's sphere reaches 1.732 + 1.732, about 3.46, from the origin, well within 10.
    holds.mergeBox({1, 1, 1}, {1, 1, 1});
    expect_bound(holds, BOUND_SPHERE, {0, 0, 0}, {10, 0, 0});

    // The small sphere reaches only 0.6 from the box's centre, so the box's sphere replaces it.
    Bound small = sphere_bound({0.1f, 0, 0}, 0.5f);
    small.mergeBox({0, 0, 0}, {1, 1, 1});
    expect_bound(small, BOUND_SPHERE, {0, 0, 0}, {g, 0, 0});
}

TEST(Bound, BoxGrowsToTheUnionOfBoxes) {
    Bound b = box_bound({0, 0, 0}, {1, 1, 1});
    b.mergeSphere({3, 0.5f, -0.5f}, 1);
    // x from -1 to 4, y from -1 to 1.5, z from -1.5 to 1.
    expect_bound(b, BOUND_AABB, {1.5f, 0.25f, -0.25f}, {2.5f, 1.25f, 1.25f});
    b.mergeBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}); // inside: unchanged
    expect_bound(b, BOUND_AABB, {1.5f, 0.25f, -0.25f}, {2.5f, 1.25f, 1.25f});
    // The added box spans x from -3 to -1 and y from -3 to 3, and is flat at z = 0. The union is x
    // from -3 to 4, y from -3 to 3 and z still from -1.5 to 1.
    b.mergeBox({-2, 0, 0}, {1, 3, 0});
    expect_bound(b, BOUND_AABB, {0.5f, 0, -0.25f}, {3.5f, 3, 1.25f});
}

TEST(Bound, MergeOfWholeBounds) {
    Bound b = sphere_bound({0, 0, 0}, 1);
    b.merge(sphere_bound({4, 0, 0}, 1));
    expect_bound(b, BOUND_SPHERE, {2, 0, 0}, {3, 0, 0});
    // Merging a planes bound changes nothing; the values of 100 would show in the result if they
    // were read as a sphere.
    b.merge(Bound{BOUND_PLANES, {100, 0, 0}, {100, 0, 0}});
    expect_bound(b, BOUND_SPHERE, {2, 0, 0}, {3, 0, 0});
    Bound box = box_bound({0, 0, 0}, {1, 1, 1});
    box.merge(box_bound({2, 0, 0}, {1, 1, 1}));
    expect_bound(box, BOUND_AABB, {1, 0, 0}, {2, 1, 1});
    // Merging an everything bound turns the box into one; only the mode is compared, as the other
    // fields then don't matter.
    box.merge(Bound{BOUND_INF, {}, {}});
    EXPECT_EQ(box.mode, BOUND_INF);

    // Everything and planes bounds never change, whatever is merged.
    for (int mode : {BOUND_INF, BOUND_PLANES}) {
        Bound fixed{mode, {1, 2, 3}, {4, 5, 6}};
        Bound before = fixed;
        fixed.mergeSphere({50, 0, 0}, 3);
        fixed.mergeBox({50, 0, 0}, {3, 3, 3});
        fixed.merge(sphere_bound({-50, 0, 0}, 1));
        fixed.merge(Bound{BOUND_INF, {}, {}});
        // Comparing the whole object also catches a write to the centre or extent that leaves the
        // mode alone.
        EXPECT_EQ(std::memcmp(&fixed, &before, sizeof fixed), 0) << "mode " << mode;
    }
}

TEST(Bound, MergedBoundHoldsBothVolumes) {
    MathRandom random(61);
    for (int i = 0; i < 2000; ++i) {
        // The two flags go through their four combinations in every four rounds, so each pairing
        // gets 500 of the 2000 rounds.
        SampledVolume first = random_volume(random, i % 2 == 1);
        SampledVolume second = random_volume(random, i % 4 >= 2);
        Bound b = bound_of(first);
        if (second.box) {
            b.mergeBox(second.center, second.extent);
        } else {
            b.mergeSphere(second.center, second.extent.x);
        }
        SampledVolume merged = volume_of(b);
        // A merged sphere can touch both volumes from within, so rounding alone may put a surface
        // point slightly outside; the 1e-4 leaves room for that.
        ASSERT_EQ(merged.firstEscape(first, 1e-4f), -1) << "round " << i;
        ASSERT_EQ(merged.firstEscape(second, 1e-4f), -1) << "round " << i;
    }
}

TEST(Bound, ClassifyCases) {
    // Each row is one relation seen from the bound. For the overlapping spheres the centres are
    // 1.5 apart: less than 1 + 1, so they meet, but 1.5 + 1 exceeds either radius, so neither
    // holds the other. Everything and planes bounds answer BOUND_UNKNOWN for the volumes tried.
    static const struct {
        const char* what;
        Bound bound;
        SampledVolume volume;
        int expected;
    } rows[] = {
        {"far sphere", sphere_bound({0, 0, 0}, 1), SampledVolume::sphere({10, 0, 0}, 1),
         BOUND_DISJOINT},
        {"small sphere at the centre", sphere_bound({0, 0, 0}, 5),
         SampledVolume::sphere({0, 0, 0}, 0.5f), BOUND_HOLDS},
        {"huge sphere around", sphere_bound({0, 0, 0}, 1), SampledVolume::sphere({0, 0, 0}, 50),
         BOUND_INSIDE},
        {"overlapping spheres", sphere_bound({0, 0, 0}, 1), SampledVolume::sphere({1.5f, 0, 0}, 1),
         BOUND_CROSSING},
        {"sphere far from a box", box_bound({0, 0, 0}, {1, 1, 1}),
         SampledVolume::sphere({5, 0, 0}, 1), BOUND_DISJOINT},
        {"sphere in a box", box_bound({0, 0, 0}, {1, 1, 1}),
         SampledVolume::sphere({0.2f, 0, 0}, 0.5f), BOUND_HOLDS},
        {"box in a sphere", box_bound({0, 0, 0}, {1, 1, 1}), SampledVolume::sphere({0, 0, 0}, 2),
         BOUND_INSIDE},
        // The box reaches x = 2, beyond the sphere's radius of 1.5.
        {"box bound reaching out of a sphere", box_bound({0, 0, 0}, {1, 0, 0}),
         SampledVolume::sphere({1, 0, 0}, 1.5f), BOUND_CROSSING},
        {"box reaching out of a sphere bound", sphere_bound({0, 0, 0}, 1.5f),
         SampledVolume::aabb({1, 0, 0}, {1, 0, 0}), BOUND_CROSSING},
        {"box in a sphere bound", sphere_bound({0, 0, 0}, 1.5f),
         SampledVolume::aabb({0, 0, 0}, {0.5f, 0.5f, 0.5f}), BOUND_HOLDS},
        {"box far from a sphere bound", sphere_bound({0, 0, 0}, 1.5f),
         SampledVolume::aabb({10, 0, 0}, {1, 1, 1}), BOUND_DISJOINT},
        {"sphere bound in a box", sphere_bound({0, 0, 0}, 1),
         SampledVolume::aabb({0, 0, 0}, {2, 2, 2}), BOUND_INSIDE},
        {"box in a box", box_bound({0, 0, 0}, {1, 1, 1}),
         SampledVolume::aabb({0.2f, 0, 0}, {0.5f, 0.5f, 0.5f}), BOUND_HOLDS},
        {"box around a box", box_bound({0, 0, 0}, {1, 1, 1}),
         SampledVolume::aabb({0, 0, 0}, {3, 3, 3}), BOUND_INSIDE},
        {"boxes apart", box_bound({0, 0, 0}, {1, 1, 1}), SampledVolume::aabb({5, 0, 0}, {1, 1, 1}),
         BOUND_DISJOINT},
        {"boxes crossing", box_bound({0, 0, 0}, {1, 1, 1}),
         SampledVolume::aabb({1, 0, 0}, {0.5f, 0.5f, 0.5f}), BOUND_CROSSING},
        {"everything bound", Bound{BOUND_INF, {}, {}}, SampledVolume::sphere({0, 0, 0}, 1),
         BOUND_UNKNOWN},
        {"everything bound, box", Bound{BOUND_INF, {}, {}},
         SampledVolume::aabb({0, 0, 0}, {1, 1, 1}), BOUND_UNKNOWN},
        {"planes bound", Bound{BOUND_PLANES, {}, {}}, SampledVolume::sphere({0, 0, 0}, 1),
         BOUND_UNKNOWN},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(classify(row.bound, row.volume), row.expected) << row.what;
    }
}

// Nesting is only answered when the inner volume lies wholly inside the outer
// one, and "disjoint" only when the two share no point.
TEST(Bound, ClassifyIsSoundOverRandomPairs) {
    MathRandom random(62);
    // Indexed directly by the answer code, whose largest accepted value is 8.
    int seen[9] = {};
    for (int i = 0; i < 20000; ++i) {
        SampledVolume own = random_volume(random, i % 2 == 1);
        SampledVolume other = random_volume(random, i % 4 >= 2);
        int code = classify(bound_of(own), other);
        // Must come before the count, since an unexpected code could index outside the array.
        ASSERT_TRUE(code == 1 || code == 2 || code == 4 || code == 8) << code;
        ++seen[code];
        SCOPED_TRACE(testing::Message() << "round " << i << " code " << code);
        // BOUND_CROSSING gets no check of its own: the test demands that the definite answers are
        // right, not that they are given whenever possible.
        if (code == BOUND_DISJOINT) {
            ASSERT_FALSE(own.touches(other));
        } else if (code == BOUND_INSIDE) {
            ASSERT_EQ(other.firstEscape(own, 1e-4f), -1);
        } else if (code == BOUND_HOLDS) {
            ASSERT_EQ(own.firstEscape(other, 1e-4f), -1);
        }
    }
    // The generator reaches every answer.
    for (int code : {1, 2, 4, 8}) {
        // Without this, a classifier that answered BOUND_CROSSING for every pair would pass the
        // loop above.
        EXPECT_GT(seen[code], 100) << "code " << code;
    }
}
