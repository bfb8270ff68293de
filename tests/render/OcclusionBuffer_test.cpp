/*
 * Exercises an angular visibility buffer in the x-z plane. A test resets it with a view, queues
 * occluders and query objects as circles or quadrilaterals, then drains it through nextObject,
 * which cuts occluder spans out of the list of visible angles and hands back objects that pass.
 * The resulting list of interval ends therefore means something only after draining, so the
 * helpers drain first and compare ends second. Small geometric routines and the pooled storage
 * behind the heap are checked directly.
 */
#include "render/OcclusionBuffer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr float kQuarterPi = 0.78539816f;

// A point at angle (radians, positive towards +x) and distance from the
// origin, the forward direction being +z.
void at(float angle, float distance, float* x, float* z) {
    *x = std::sin(angle) * distance;
    *z = std::cos(angle) * distance;
}

// Every object the buffer reports, in its order.
std::vector<int> reported(OcclusionBuffer& buffer) {
    std::vector<int> out;
    void* object = nullptr;
    // Draining also applies the queued occluders, so this loop is needed even when no query object
    // was added and the result is empty.
    while (buffer.nextObject(&object)) {
        out.push_back(*static_cast<int*>(object));
    }
    return out;
}

// Ends come in pairs, the start and end of each visible interval in ascending order, so four
// values mean two intervals with one gap.
std::vector<float> ends(const OcclusionBuffer& buffer) {
    return std::vector<float>(buffer.visibleEnds(), buffer.visibleEnds() + buffer.visibleCount());
}

void expect_ends(const OcclusionBuffer& buffer, const std::vector<float>& expected) {
    std::vector<float> actual = ends(buffer);
    // The fatal check leaves this helper on a size mismatch, which keeps the loop below from
    // indexing past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_NEAR(actual[n], expected[n], 1e-4f) << n;
    }
}

// The buffer hands back the pointer it was given, so these outlive every buffer; each value equals
// its index, which lets expected lists name objects by position.
int objectIds[4] = {0, 1, 2, 3};

TEST(OcclusionBuffer, OccludersHideWhatLiesBehindThemInTheirSpan) {
    static const struct {
        const char* name;
        int mode;
        float occluderAngle, occluderDistance, occluderRadius;
        // Two query objects (angle, distance, radius).
        float query[2][3];
        // Indices into query, in reported order. In the first row the occluder covers asin(5/10),
        // 30 degrees each way: object 0 lies wholly inside it, while object 1 at 45 degrees is
        // clear.
        std::vector<int> expected;
    } rows[] = {
        {"behind and aside",
         1,
         0.0f,
         10.0f,
         5.0f,
         {{0.0f, 30.0f, 1.0f}, {kQuarterPi, 30.0f, 1.0f}},
         {1}},
        {"mode 0 reports the hidden",
         0,
         0.0f,
         10.0f,
         5.0f,
         {{0.0f, 30.0f, 1.0f}, {kQuarterPi, 30.0f, 1.0f}},
         {0}},
        {"nearer than the occluder's near side",
         1,
         0.0f,
         30.0f,
         5.0f,
         {{0.0f, 20.0f, 1.0f}, {0.0f, 40.0f, 1.0f}},
         {0}},
        {"within 0.1 of the camera",
         1,
         0.0f,
         10.0f,
         9.0f,
         {{0.0f, 0.05f, 0.01f}, {0.0f, 30.0f, 1.0f}},
         {0}},
        {"a camera inside the occluder",
         1,
         0.0f,
         1.0f,
         2.0f,
         {{0.0f, 30.0f, 1.0f}, {kQuarterPi, 31.0f, 1.0f}},
         {0, 1}},
    };
    for (const auto& row : rows) {
        OcclusionBuffer buffer;
        buffer.reset(0.0f, 0.0f, 0.0f, 2.0f, kQuarterPi, row.mode);
        float x;
        float z;
        at(row.occluderAngle, row.occluderDistance, &x, &z);
        buffer.addOccluderCircle(x, z, row.occluderRadius);
        for (int n = 0; n < 2; ++n) {
            at(row.query[n][0], row.query[n][1], &x, &z);
            buffer.addObjectCircle(x, z, row.query[n][2], &objectIds[n]);
        }
        EXPECT_EQ(reported(buffer), row.expected) << row.name;
        // Both modes must leave nothing queued once nextObject has returned false.
        EXPECT_EQ(buffer.heapCount(), 0) << row.name;
    }

    // The first row's occluder spans plus and minus pi / 6.
    OcclusionBuffer buffer;
    buffer.reset(0.0f, 0.0f, 0.0f, 1.0f, kQuarterPi, 1);
    buffer.addOccluderCircle(0.0f, 10.0f, 5.0f);
    EXPECT_EQ(reported(buffer), std::vector<int>{});
    // The outer ends are the half angle given to reset; the inner ones are the occluder's
    // tangents, asin(5/10) = 0.5236.
    expect_ends(buffer, {-kQuarterPi, -0.5235988f, 0.5235988f, kQuarterPi});
}

TEST(OcclusionBuffer, CutsSplitShortenAndRemoveIntervals) {
    // Each occluder is a circle at distance 10 spanning [a, b] exactly.
    static const struct {
        const char* name;
        std::vector<std::vector<float>> cuts;
        // What remains is the view of -0.5 to 0.5 less the union of the spans. In the third row
        // -0.3 to -0.2, -0.25 to 0.25 and 0.2 to 0.3 join into one gap from -0.3 to 0.3.
        std::vector<float> expected;
    } rows[] = {
        {"split", {{-0.1f, 0.1f}}, {-0.5f, -0.1f, 0.1f, 0.5f}},
        {"shorten both sides", {{-0.1f, 0.1f}, {-0.2f, 0.2f}}, {-0.5f, -0.2f, 0.2f, 0.5f}},
        {"remove a whole interval",
         {{-0.3f, -0.2f}, {0.2f, 0.3f}, {-0.25f, 0.25f}},
         {-0.5f, -0.3f, 0.3f, 0.5f}},
        {"in a gap", {{-0.2f, 0.2f}, {-0.1f, 0.1f}}, {-0.5f, -0.2f, 0.2f, 0.5f}},
        {"the end", {{0.3f, 0.7f}}, {-0.5f, 0.3f}},
    };
    for (const auto& row : rows) {
        OcclusionBuffer buffer;
        buffer.reset(0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 1);
        float distance = 10.0f;
        for (const std::vector<float>& span : row.cuts) {
            float centre = (span[0] + span[1]) * 0.5f;
            float half = (span[1] - span[0]) * 0.5f;
            float x;
            float z;
            at(centre, distance, &x, &z);
            // A circle of radius r at distance d spans asin(r/d) each way, so d * sin(half) gives
            // exactly the wanted span.
            buffer.addOccluderCircle(x, z, distance * std::sin(half));
            distance += 1.0f; // cut in the order given
        }
        EXPECT_EQ(reported(buffer), std::vector<int>{}) << row.name;
        SCOPED_TRACE(row.name);
        expect_ends(buffer, row.expected);
    }
}

TEST(OcclusionBuffer, QuadrilateralsAroundTheCameraAreIgnoredOthersCut) {
    OcclusionBuffer buffer;
    buffer.reset(0.0f, 0.0f, 0.0f, 1.0f, kQuarterPi, 1);
    const float around[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    buffer.addOccluderQuad(around);
    // An occluder containing the camera has no usable span, so it is dropped on entry and never
    // reaches the heap.
    EXPECT_EQ(buffer.heapCount(), 0);
    // A query object around the camera is always visible.
    buffer.addObjectQuad(around, &objectIds[0]);
    // A wall ahead from x -1 to 1 at z 10 and 11 hides what lies behind it.
    const float wall[4][2] = {{-1.0f, 10.0f}, {1.0f, 10.0f}, {1.0f, 11.0f}, {-1.0f, 11.0f}};
    buffer.addOccluderQuad(wall);
    const float behind[4][2] = {{-0.5f, 20.0f}, {0.5f, 20.0f}, {0.5f, 21.0f}, {-0.5f, 21.0f}};
    buffer.addObjectQuad(behind, &objectIds[1]);
    const float aside[4][2] = {{5.0f, 20.0f}, {6.0f, 20.0f}, {6.0f, 21.0f}, {5.0f, 21.0f}};
    buffer.addObjectQuad(aside, &objectIds[2]);
    EXPECT_EQ(reported(buffer), (std::vector<int>{0, 2}));
    // The wall's near corners, 1 aside at 10 ahead, set its span; the far ones at 11 ahead subtend
    // less.
    float half = std::atan(0.1f);
    expect_ends(buffer, {-kQuarterPi, -half, half, kQuarterPi});
}

TEST(OcclusionBuffer, AnEmptiedVisibleListEmptiesTheHeapInModeOne) {
    OcclusionBuffer buffer;
    buffer.reset(0.0f, 0.0f, 0.0f, 1.0f, kQuarterPi, 1);
    // asin(9/10) is about 1.12 radians, wider than the 0.785 half angle, so this one cut leaves no
    // visible interval.
    buffer.addOccluderCircle(0.0f, 10.0f, 9.0f);
    for (int n = 0; n < 3; ++n) {
        buffer.addObjectCircle(0.0f, 30.0f + static_cast<float>(n), 1.0f, &objectIds[n]);
    }
    void* object = nullptr;
    // One call is enough: with nothing visible, no remaining object could pass in mode 1.
    EXPECT_FALSE(buffer.nextObject(&object));
    EXPECT_EQ(buffer.visibleCount(), 0);
    EXPECT_EQ(buffer.heapCount(), 0);
}

TEST(OcclusionBuffer, ThePoolIsReusedAfterAReset) {
    OcclusionBuffer buffer;
    for (int frame = 0; frame < 2; ++frame) {
        buffer.reset(0.0f, 0.0f, 0.0f, 1.0f, kQuarterPi, 1);
        for (int n = 0; n < 3000; ++n) {
            buffer.addObjectCircle(0.0f, 10.0f + static_cast<float>(n), 1.0f, &objectIds[0]);
        }
        // A count of 3000 in the second round too shows that reset discards entries that were
        // never drained, and the unchanged block count that it keeps their memory for reuse.
        EXPECT_EQ(buffer.heapCount(), 3000);
        EXPECT_EQ(buffer.blockCount(), 3);
    }
    buffer.release();
    EXPECT_EQ(buffer.blockCount(), 0);
    EXPECT_EQ(buffer.heapCount(), 0);
}

TEST(OcclusionBuffer, AFullVisibleListRefusesFurtherSplits) {
    // 400 small occluders across almost the whole circle, each farther than
    // the last, so that each would split the last interval in two.
    OcclusionBuffer buffer;
    const float half = 3.1f;
    buffer.reset(0.0f, 0.0f, 0.0f, 1.0f, half, 1);
    const int count = 400;
    auto angle_of = [&](int n) { return -3.05f + 6.1f * static_cast<float>(n) / count; };
    for (int n = 0; n < count; ++n) {
        float x;
        float z;
        at(angle_of(n), 50.0f + 0.01f * static_cast<float>(n), &x, &z);
        // Each spans about 0.0004 radians either way against a spacing of 0.015, so gaps never
        // merge and every split adds two ends. All 400 would need 802.
        buffer.addOccluderCircle(x, z, 0.02f);
    }
    // Behind the first occluder, and behind the last, whose cut found no room.
    float x;
    float z;
    at(angle_of(0), 100.0f, &x, &z);
    buffer.addObjectCircle(x, z, 0.01f, &objectIds[0]);
    at(angle_of(count - 1), 100.0f, &x, &z);
    buffer.addObjectCircle(x, z, 0.01f, &objectIds[1]);
    // Object 1 lies behind the last occluder, yet is reported because that cut was refused: a full
    // list errs towards visible.
    EXPECT_EQ(reported(buffer), std::vector<int>{1});
    EXPECT_EQ(buffer.visibleCount(), RND_OCCLUSION_ENDS);
    std::vector<float> list = ends(buffer);
    for (std::size_t n = 1; n < list.size(); ++n) {
        EXPECT_LT(list[n - 1], list[n]) << n;
    }
}

TEST(OcclusionBuffer, SmallRoutines) {
    EXPECT_EQ(rnd_min4(3.0f, -1.0f, 2.0f, 0.0f), -1.0f);
    EXPECT_EQ(rnd_max4(3.0f, -1.0f, 2.0f, 4.0f), 4.0f);
    float v[2] = {0.000005f, 0.000005f};
    rnd_vec2_normalize(v);
    // A vector this short, about 0.000007 long, becomes zero instead of being scaled up to unit
    // length.
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    static const struct {
        float p[2];
        float distance;
    } rows[] = {
        {{-3.0f, 4.0f}, 5.0f}, // beyond the first end
        {{5.0f, 3.0f}, 3.0f},  // beside the segment
        {{13.0f, 4.0f}, 5.0f}, // beyond the second end
    };
    const float a[2] = {0.0f, 0.0f};
    const float b[2] = {10.0f, 0.0f};
    for (const auto& row : rows) {
        EXPECT_NEAR(rnd_point_segment_distance(a, b, row.p), row.distance, 1e-5f);
    }
    OcclusionBuffer buffer;
    buffer.reset(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1);
    EXPECT_NEAR(buffer.angleOf(1.0f, 0.0f), 1.5707964f, 1e-6f);
    EXPECT_NEAR(buffer.angleOf(-1.0f, 0.0f), -1.5707964f, 1e-6f);
    // Directly behind is the seam of the angle range, and here it yields minus pi, not plus pi.
    EXPECT_NEAR(buffer.angleOf(0.0f, -1.0f), -3.1415927f, 1e-6f);
}

} // namespace
