#include "traffic/TrafficPath.h"

#include "tests/traffic/path_oracle.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

void expect_near(const Vector3& v, Vec expected, double tolerance) {
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

} // namespace

TEST(TrafficConnector, CollinearConnectorIsTheGapAfterOneMeasurement) {
    TrafficSegment c = traffic_connector({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0});
    EXPECT_NEAR(c.length, 2.0, 1e-4);
    EXPECT_EQ(c.plainLength, c.length);
    expect_near(c.t0, Vec{2, 0, 0}, 1e-4);
    expect_near(c.t1, Vec{2, 0, 0}, 1e-4);
}

TEST(TrafficConnector, BentConnectorMeasuresUntilWithinOnePercent) {
    struct Row {
        const char* name;
        Vector3 p1;
        int measurements; // that the oracle needs
    };
    const Row rows[] = {{"2.83 m chord", {2, 0, 2}, 1}, {"141 m chord", {100, 0, 100}, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Vector3 p0{0, 0, 0};
        Vector3 d0{1, 0, 0};
        Vector3 d1{0, 0, 1};
        TrafficSegment c = traffic_connector(p0, d0, row.p1, d1);
        // The oracle: the first estimate, then 100-chord measurements in
        // double, each scaling the tangents, until one lies within 1 % of the
        // estimate before it.
        double chord = std::hypot(row.p1.x, row.p1.z);
        double q = (std::sqrt(0.5) + 1) / 2;
        double w = std::sqrt(1 / chord);
        double estimate = chord / std::pow(w * std::sqrt(q) + 1 - w, 2);
        TrafficSegment g{p0, row.p1, d0, d1, 1.0f, 1.0f, 1, 0.0f};
        double scale = estimate;
        int measurements = 0;
        double measured = 0;
        for (;;) {
            g.t0 = Vector3{float(scale), 0, 0};
            g.t1 = Vector3{0, 0, float(scale)};
            measured = 0;
            Vec previous = hermite_point(g, 0);
            for (int i = 1; i <= 100; ++i) {
                Vec p = hermite_point(g, i / 100.0);
                measured += vec_length(Vec{p.x - previous.x, p.y - previous.y, p.z - previous.z});
                previous = p;
            }
            ++measurements;
            double change = std::fabs((measured - estimate) / estimate);
            scale *= measured / estimate;
            estimate = measured;
            if (change <= 0.01) {
                break;
            }
        }
        EXPECT_EQ(measurements, row.measurements);
        EXPECT_NEAR(c.length, measured, 1e-4 * measured);
        EXPECT_NEAR(c.t0.x, scale, 1e-4 * scale);
        EXPECT_NEAR(c.t1.z, scale, 1e-4 * scale);
        // The stored length lies within 1 % of the stored curve's arc length.
        EXPECT_NEAR(c.length, hermite_arc_length(c), 0.01 * c.length);
    }
}

TEST(TrafficConnector, EstimateWithAZeroFactorStartsFromTheChord) {
    // A 0.25 m chord gives w = 2; leaving at 120 degrees to the chord gives
    // q0 = 0.25, so w sqrt(q0) + 1 - w is exactly 0 and the first estimate
    // would be infinite: the tangents then start from the chord's length and
    // the measurements end as usual.
    TrafficSegment c =
        traffic_connector({0, 0, 0}, {-0.5f, 0, 0.8660254f}, {0.25f, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(std::isfinite(c.length));
    EXPECT_GT(c.length, 0.25f);
    EXPECT_TRUE(std::isfinite(c.t0.x) && std::isfinite(c.t1.x));
    EXPECT_NEAR(c.length, hermite_arc_length(c), 0.01 * c.length);
}
