#include "physics/phys_closest_features.h"

#include "tests/fixtures/convex_meshes.h"
#include "tests/fixtures/math_random.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- A brute-force distance oracle in double precision ----

struct V3 {
    double x, y, z;
};
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(V3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(V3 a) {
    return std::sqrt(dot(a, a));
}
double clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

V3 closest_on_triangle(V3 p, V3 a, V3 b, V3 c) {
    V3 ab = b - a, ac = c - a, ap = p - a;
    double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) {
        return a;
    }
    V3 bp = p - b;
    double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        return b;
    }
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        return a + ab * (d1 / (d1 - d3));
    }
    V3 cp = p - c;
    double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        return c;
    }
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        return a + ac * (d2 / (d2 - d6));
    }
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    double denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

double segment_distance(V3 p1, V3 q1, V3 p2, V3 q2) {
    V3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    double s = 0, t = 0;
    if (a <= 1e-18 && e <= 1e-18) {
    } else if (a <= 1e-18) {
        t = clamp01(f / e);
    } else {
        double c = dot(d1, r);
        if (e <= 1e-18) {
            s = clamp01(-c / a);
        } else {
            double b = dot(d1, d2), denom = a * e - b * b;
            s = denom != 0 ? clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = clamp01((b - c) / a);
            }
        }
    }
    return length((p1 + d1 * s) - (p2 + d2 * t));
}

// A hull placed in the world: its mesh and its core.
struct Hull {
    explicit Hull(TriangleMesh m) : mesh(std::move(m)) {
        int result = core.buildFromTriangles(mesh.vertexCount(), mesh.vertices.data(),
                                             mesh.faceCount(), mesh.faces.data());
        EXPECT_EQ(result, 0);
        radius = 0;
        for (const Vector3& v : mesh.vertices) {
            radius = std::fmax(radius, v.length());
        }
    }
    TriangleMesh mesh;
    Polyhedron core;
    float radius;
};

V3 world(const CorePose& pose, const Vector3& p) {
    const auto& m = pose.rotation.m;
    return {double(m[0][0]) * p.x + double(m[0][1]) * p.y + double(m[0][2]) * p.z + pose.position.x,
            double(m[1][0]) * p.x + double(m[1][1]) * p.y + double(m[1][2]) * p.z + pose.position.y,
            double(m[2][0]) * p.x + double(m[2][1]) * p.y + double(m[2][2]) * p.z +
                pose.position.z};
}

std::vector<V3> world_vertices(const Hull& h, const CorePose& pose) {
    std::vector<V3> out;
    for (const Vector3& v : h.mesh.vertices) {
        out.push_back(world(pose, v));
    }
    return out;
}

double distance_to_surface(V3 p, const Hull& h, const std::vector<V3>& w) {
    double best = 1e30;
    for (const MeshTriangle& f : h.mesh.faces) {
        V3 c = closest_on_triangle(p, w[f.corners[0]], w[f.corners[1]], w[f.corners[2]]);
        best = std::fmin(best, length(p - c));
    }
    return best;
}

// The distance of two separated convex hulls: the least of every vertex
// against every triangle of the other and every edge against every edge.
double brute_distance(const Hull& a, const CorePose& pa, const Hull& b, const CorePose& pb) {
    std::vector<V3> wa = world_vertices(a, pa), wb = world_vertices(b, pb);
    double best = 1e30;
    for (const V3& v : wa) {
        best = std::fmin(best, distance_to_surface(v, b, wb));
    }
    for (const V3& v : wb) {
        best = std::fmin(best, distance_to_surface(v, a, wa));
    }
    for (const MeshTriangle& fa : a.mesh.faces) {
        for (int i = 0; i < 3; ++i) {
            V3 a0 = wa[fa.corners[i]], a1 = wa[fa.corners[(i + 1) % 3]];
            for (const MeshTriangle& fb : b.mesh.faces) {
                for (int j = 0; j < 3; ++j) {
                    best = std::fmin(best, segment_distance(a0, a1, wb[fb.corners[j]],
                                                            wb[fb.corners[(j + 1) % 3]]));
                }
            }
        }
    }
    return best;
}

CorePose at(float x, float y, float z) {
    CorePose pose;
    pose.position = Vector3{x, y, z};
    pose.rotation.setIdentity();
    return pose;
}

struct Answer {
    float distance;
    Vector3 pointA, pointB, normal;
};

Answer track(const CorePose& pa, const CorePose& pb, const Polyhedron& a, const Polyhedron& b,
             PolyFeature** fa, PolyFeature** fb) {
    Answer r;
    r.distance = phys_closest_features(pa, pb, a, b, fa, fb, &r.pointA, &r.pointB, &r.normal);
    return r;
}

Answer check(const CorePose& pa, const CorePose& pb, const Polyhedron& a, const Polyhedron& b,
             PolyFeature** fa, PolyFeature** fb) {
    Answer r{};
    r.distance = phys_check_features(pa, pb, a, b, fa, fb, &r.pointA, &r.pointB, &r.normal);
    return r;
}

void expect_vector(const Vector3& v, double x, double y, double z, double tolerance = 1e-5) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The rotation that turns unit vector from into unit vector to.
Matrix3 turning(Vector3 from, Vector3 to) {
    Vector3 axis;
    axis.setCross(from, to);
    float angle = std::acos(from.x * to.x + from.y * to.y + from.z * to.z);
    Matrix3 m;
    m.setIdentity();
    m.setFromAxisAngle(axis.x, axis.y, axis.z, angle);
    Vector3 turned;
    turned.setRotated(m, from);
    if (std::fabs(turned.x - to.x) + std::fabs(turned.y - to.y) + std::fabs(turned.z - to.z) >
        1e-4f) {
        m.setFromAxisAngle(axis.x, axis.y, axis.z, -angle);
    }
    for (auto& row : m.m) {
        row[3] = 0;
    }
    return m;
}

// The edge of core whose midpoint is nearest to the given point of its axes.
PolyFeature* edge_near(const Polyhedron& core, Vector3 p) {
    PolyFeature* best = nullptr;
    float bestDistance = 1e30f;
    for (int i = 0; i < core.featureCount; ++i) {
        PolyFeature* f = &core.features[i];
        if (f->type != POLY_EDGE) {
            continue;
        }
        const Vector3& a = *f->point;
        const Vector3& b = *f->neighbours[1].feature->point;
        Vector3 mid{(a.x + b.x) / 2 - p.x, (a.y + b.y) / 2 - p.y, (a.z + b.z) / 2 - p.z};
        if (mid.length() < bestDistance) {
            bestDistance = mid.length();
            best = f;
        }
    }
    return best;
}

} // namespace

TEST(ClosestFeatures, FacingBoxesFromTheirFirstFeatures) {
    Polyhedron a, b;
    a.buildBox(0.5f, 0.5f, 0.5f);
    b.buildBox(0.5f, 0.5f, 0.5f);
    CorePose pa = at(2, 0, 0), pb = at(0, 0, 0);
    PolyFeature* fa = nullptr;
    PolyFeature* fb = nullptr;
    Answer r = track(pa, pb, a, b, &fa, &fb);
    EXPECT_NEAR(r.distance, 1.0, 1e-6);
    expect_vector(r.normal, 1, 0, 0);
    EXPECT_NEAR(r.pointA.x, -0.5, 1e-6);
    EXPECT_NEAR(r.pointB.x, 0.5, 1e-6);
    EXPECT_NE(fa, nullptr);
    EXPECT_NE(fb, nullptr);
}

TEST(ClosestFeatures, APointCoreAgainstABoxAndTheCachedPairEndsInOneStep) {
    Polyhedron point, box;
    point.buildPoint();
    box.buildBox(1, 1, 1);
    CorePose pa = at(3, 3, 0), pb = at(0, 0, 0);
    PolyFeature* fa = nullptr;
    PolyFeature* fb = nullptr;
    Answer r = track(pa, pb, point, box, &fa, &fb);
    EXPECT_NEAR(r.distance, 2.828427, 1e-5);
    expect_vector(r.normal, std::sqrt(0.5), std::sqrt(0.5), 0);
    expect_vector(r.pointB, 1, 1, 0);
    EXPECT_EQ(fa, &point.features[0]);
    EXPECT_EQ(fb->type, POLY_EDGE);
    EXPECT_GT(phys_feature_steps(), 1);

    Answer again = track(pa, pb, point, box, &fa, &fb);
    EXPECT_EQ(phys_feature_steps(), 1);
    EXPECT_EQ(again.distance, r.distance);

    // Verification: the same pair is still closest and gives the same answer;
    // once the point has moved over a face, the pair is gone.
    Answer same = check(pa, pb, point, box, &fa, &fb);
    EXPECT_EQ(same.distance, r.distance);
    expect_vector(same.normal, r.normal.x, r.normal.y, r.normal.z, 0);
    CorePose moved = at(3, 0, 0);
    EXPECT_EQ(check(moved, pb, point, box, &fa, &fb).distance, 0);
    EXPECT_EQ(fb->type, POLY_EDGE); // the check does not move the slots
}

TEST(ClosestFeatures, ACornerInsideAFaceGivesANegativeDistance) {
    Polyhedron a, b;
    a.buildBox(0.5f, 0.5f, 0.5f);
    b.buildBox(1, 1, 1);
    // A's corner (-0.5, -0.5, -0.5) turned to point along -x, 0.1 inside B's
    // +x face.
    float k = 1 / std::sqrt(3.0f);
    CorePose pa;
    pa.rotation = turning(Vector3{-k, -k, -k}, Vector3{-1, 0, 0});
    pa.position = Vector3{1 + 0.5f * std::sqrt(3.0f) - 0.1f, 0, 0};
    CorePose pb = at(0, 0, 0);
    PolyFeature* fa = nullptr;
    PolyFeature* fb = nullptr;
    Answer r = track(pa, pb, a, b, &fa, &fb);
    EXPECT_NEAR(r.distance, -0.1, 1e-5);
    expect_vector(r.normal, 1, 0, 0);
}

TEST(ClosestFeatures, DistancesMatchABruteForceMinimumOverASeededTableOfHulls) {
    std::vector<std::unique_ptr<Hull>> hulls;
    hulls.push_back(std::make_unique<Hull>(box_mesh({-0.5f, -0.3f, -0.8f}, {0.5f, 0.3f, 0.8f})));
    hulls.push_back(std::make_unique<Hull>(box_mesh({-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f})));
    hulls.push_back(std::make_unique<Hull>(regular_tetrahedron_mesh(0.7f)));
    hulls.push_back(std::make_unique<Hull>(octahedron_mesh(0.6f)));
    hulls.push_back(std::make_unique<Hull>(prism_mesh(3, 0.5f, 0.4f)));
    hulls.push_back(std::make_unique<Hull>(prism_mesh(6, 0.6f, 0.3f)));
    hulls.push_back(std::make_unique<Hull>(icosphere_mesh(0, 0.5f)));
    hulls.push_back(std::make_unique<Hull>(icosphere_mesh(1, 0.7f)));
    MathRandom random(2024);
    const int pairs = 160;
    for (int row = 0; row < pairs; ++row) {
        const Hull& a = *hulls[size_t(random.below(int(hulls.size())))];
        const Hull& b = *hulls[size_t(random.below(int(hulls.size())))];
        CorePose pa, pb;
        pa.rotation = random.rotation();
        pb.rotation = random.rotation();
        pb.position = random.vector(-1, 1);
        Vector3 dir = random.unitVector();
        float gap = random.uniform(0.05f, 2.0f);
        pa.position = pb.position;
        pa.position.addScaled(dir, a.radius + b.radius + gap);
        // Pull A in along the line: the distance falls by at most the pull,
        // so it stays at gap or above.
        for (int i = 0; i < 3; ++i) {
            double d = brute_distance(a, pa, b, pb);
            pa.position.addScaled(dir, -float(d - gap));
        }
        SCOPED_TRACE("row " + std::to_string(row));
        PolyFeature* fa = nullptr;
        PolyFeature* fb = nullptr;
        for (int pass = 0; pass < 2; ++pass) {
            double expected = brute_distance(a, pa, b, pb);
            ASSERT_GE(expected, 0.049);
            Answer r = track(pa, pb, a.core, b.core, &fa, &fb);
            EXPECT_NEAR(r.distance, expected, 1e-5);
            V3 wa = world(pa, r.pointA), wb = world(pb, r.pointB);
            EXPECT_LT(distance_to_surface(wa, a, world_vertices(a, pa)), 1e-5);
            EXPECT_LT(distance_to_surface(wb, b, world_vertices(b, pb)), 1e-5);
            V3 n = (wa - wb) * (1 / length(wa - wb));
            expect_vector(r.normal, n.x, n.y, n.z, 1e-4);
            // The pair found is still the closest pair.
            PolyFeature* ca = fa;
            PolyFeature* cb = fb;
            Answer c = check(pa, pb, a.core, b.core, &ca, &cb);
            EXPECT_NEAR(c.distance, r.distance, 1e-6);
            // A small move: 1 mm and 0.01 rad, from the features found.
            Vector3 step = random.unitVector();
            pa.position.addScaled(step, 0.001f);
            Vector3 axis = random.unitVector();
            Matrix3 turn;
            turn.setIdentity();
            turn.setFromAxisAngle(axis.x, axis.y, axis.z, 0.01f);
            pa.rotation.preMultiply(turn);
        }
    }
}

TEST(ClosestFeatures, ParallelEdgesMeetInTheMiddleOfTheirOverlap) {
    // Segment cores have no faces, so their edge-edge check always counts as
    // penetrating: it gives the negated distance and the reversed normal.
    Polyhedron a, b;
    a.buildSegment(Vector3{-1, 0, 0}, Vector3{1, 0, 0});
    b.buildSegment(Vector3{0, 0, 0}, Vector3{3, 0, 0});
    CorePose pa = at(0, 1, 0), pb = at(0, 0, 0);
    PolyFeature* fa = &a.features[2];
    PolyFeature* fb = &b.features[2];
    Answer r = check(pa, pb, a, b, &fa, &fb);
    EXPECT_FLOAT_EQ(r.distance, -1);
    expect_vector(r.pointA, 0.5, 0, 0);
    expect_vector(r.pointB, 0.5, 0, 0);
    expect_vector(r.normal, 0, -1, 0);

    // The check of parallel edges asks only whether they overlap along their
    // direction: B running from x = 3 back to 0 gives the same answer, B moved
    // past A's end is no longer the closest pair.
    Polyhedron reversed;
    reversed.buildSegment(Vector3{3, 0, 0}, Vector3{0, 0, 0});
    PolyFeature* fr = &reversed.features[2];
    EXPECT_FLOAT_EQ(check(pa, pb, a, reversed, &fa, &fr).distance, -1);
    Polyhedron beyond;
    beyond.buildSegment(Vector3{1.5f, 0, 0}, Vector3{3, 0, 0});
    PolyFeature* fy = &beyond.features[2];
    EXPECT_EQ(check(pa, pb, a, beyond, &fa, &fy).distance, 0);
}

TEST(ClosestFeatures, CrossedEdgesPenetratingGiveTheNegatedDistanceAndReversedNormal) {
    Polyhedron a, b;
    a.buildBox(1, 1, 1);
    b.buildBox(1, 1, 1);
    // B turned 45 degrees about z has a top edge along z at y = sqrt 2; A turned
    // about x has a bottom edge along x, 0.1 below it.
    float r2 = std::sqrt(2.0f);
    CorePose pb = at(0, 0, 0);
    pb.rotation.setFromAxisAngle(0, 0, 1, 0.78539816f);
    CorePose pa = at(0, 2 * r2 - 0.1f, 0);
    pa.rotation.setFromAxisAngle(1, 0, 0, 0.78539816f);
    for (CorePose* pose : {&pa, &pb}) {
        for (auto& row : pose->rotation.m) {
            row[3] = 0;
        }
    }
    Vector3 topOfB, bottomOfA;
    topOfB.setInverseRotated(pb.rotation, Vector3{0, r2, 0});
    bottomOfA.setInverseRotated(pa.rotation, Vector3{0, -r2, 0});
    PolyFeature* fa = edge_near(a, bottomOfA);
    PolyFeature* fb = edge_near(b, topOfB);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    Answer r = check(pa, pb, a, b, &fa, &fb);
    EXPECT_NEAR(r.distance, -0.1, 1e-5);
    expect_vector(r.normal, 0, 1, 0);
}

TEST(ClosestFeatures, AnEdgePairsVerificationDependsNeitherOnEarlierQueriesNorOnWhichCoreIsA) {
    // A short segment beside B's top edge, level with a point 0.1 below it:
    // B's edge holds the point of the segment's line nearest its own line, and
    // that point lies inside B, but the segment itself is far off to the side.
    // The pair is no longer the closest one, whichever core is A and whatever
    // the query before it left behind.
    Polyhedron segment, box;
    segment.buildSegment(Vector3{2, 0, 0}, Vector3{3, 0, 0});
    box.buildBox(1, 1, 1);
    float r2 = std::sqrt(2.0f);
    CorePose boxPose = at(0, 0, 0);
    boxPose.rotation.setFromAxisAngle(0, 0, 1, 0.78539816f);
    for (auto& row : boxPose.rotation.m) {
        row[3] = 0;
    }
    CorePose segmentPose = at(0, r2 - 0.1f, 0);
    Vector3 topOfBox;
    topOfBox.setInverseRotated(boxPose.rotation, Vector3{0, r2, 0});
    PolyFeature* segmentEdge = &segment.features[2];
    PolyFeature* boxEdge = edge_near(box, topOfBox);
    ASSERT_NE(boxEdge, nullptr);

    Polyhedron point;
    point.buildPoint();
    for (int before = 0; before < 3; ++before) {
        SCOPED_TRACE(before);
        // Nothing, then vertex-face walks with the vertex in B and in A, which
        // end with the vertex's slot taking the first role.
        PolyFeature* fp = nullptr;
        PolyFeature* fbox = nullptr;
        if (before == 1) {
            track(at(0, 0, 0), at(3, 0, 0), box, point, &fbox, &fp);
            EXPECT_EQ(phys_feature_role_slot(), 1);
        } else if (before == 2) {
            track(at(3, 0, 0), at(0, 0, 0), point, box, &fp, &fbox);
            EXPECT_EQ(phys_feature_role_slot(), 0);
        }
        PolyFeature* fa = segmentEdge;
        PolyFeature* fb = boxEdge;
        EXPECT_EQ(check(segmentPose, boxPose, segment, box, &fa, &fb).distance, 0);
        fa = boxEdge;
        fb = segmentEdge;
        EXPECT_EQ(check(boxPose, segmentPose, box, segment, &fa, &fb).distance, 0);
    }
}

TEST(ClosestFeatures, AWalkThatCirclesStopsAtTheStepLimitAndLogsIt) {
    // B: two vertices whose planes send every point between them to the other.
    Vector3 positions[2] = {{0, 0, 0}, {1, 0, 0}};
    PolyFeature features[2];
    PolyNeighbour toSecond{&features[1], &positions[0], Vector3{-1, 0, 0}};
    PolyNeighbour toFirst{&features[0], &positions[1], Vector3{1, 0, 0}};
    features[0] = PolyFeature{POLY_VERTEX, &positions[0], {0, 0, 0}, 1, 1, &toSecond};
    features[1] = PolyFeature{POLY_VERTEX, &positions[1], {0, 0, 0}, 1, 1, &toFirst};
    Polyhedron cycle;
    cycle.vertexCount = 2;
    cycle.vertices = positions;
    cycle.featureCount = 2;
    cycle.featureCapacity = 2;
    cycle.features = features; // not owned: clear frees nothing

    Polyhedron point;
    point.buildPoint();
    PolyFeature* fa = nullptr;
    PolyFeature* fb = &features[1];
    LogCapture mainLog("");
    Vector3 pointA{7, 7, 7};
    float d = phys_closest_features(at(0.5f, 0, 0), at(0, 0, 0), point, cycle, &fa, &fb, &pointA,
                                    nullptr, nullptr);
    EXPECT_EQ(mainLog.take(), "Voronoi error (infinite loop)\r\n");
    EXPECT_EQ(d, PHYS_FEATURES_FAR);
    EXPECT_EQ(phys_feature_steps(), 1 + 2 * 2 + 1);
    EXPECT_EQ(fa, &point.features[0]);
    EXPECT_EQ(fb, &features[1]); // six moves from the second vertex
    EXPECT_EQ(pointA.x, 7);

    // A missing feature ends the query at once, logging nothing.
    Polyhedron empty;
    PolyFeature* none = nullptr;
    EXPECT_EQ(phys_closest_features(at(0, 0, 0), at(0, 0, 0), point, empty, &fa, &none, nullptr,
                                    nullptr, nullptr),
              PHYS_FEATURES_FAR);
    EXPECT_EQ(phys_feature_steps(), 1);
    EXPECT_EQ(mainLog.take(), "");
    EXPECT_EQ(phys_check_features(at(0, 0, 0), at(0, 0, 0), point, empty, &fa, &none, nullptr,
                                  nullptr, nullptr),
              0);
    cycle.features = nullptr;
    cycle.vertices = nullptr;
}

TEST(ClosestFeatures, AFaceWhoseBoundaryPlanesCircleIsWalkedOnceRound) {
    // B: one face over three edges; every plane excludes all of A's edge and
    // each edge's first vertex is an end of the next edge, so the boundary
    // walk would go round for ever.
    Vector3 origin{0, 0, 0};
    Vector3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Vector3 down{0, 0, -1};
    PolyFeature f[7]; // face, edges 0..2, vertices 0..2
    PolyFeature* face = &f[0];
    PolyFeature* edges = &f[1];
    PolyFeature* vertices = &f[4];
    PolyNeighbour faceEntries[3];
    PolyNeighbour edgeEntries[3][2];
    for (int i = 0; i < 3; ++i) {
        vertices[i] = PolyFeature{POLY_VERTEX, &corners[i], {0, 0, 0}, 0, 0, nullptr};
    }
    for (int i = 0; i < 3; ++i) {
        PolyFeature* first = &vertices[(i + 1) % 3];
        PolyFeature* second = &vertices[i];
        edgeEntries[i][0] = PolyNeighbour{first, &origin, down};
        edgeEntries[i][1] = PolyNeighbour{second, &origin, down};
        edges[i] = PolyFeature{POLY_EDGE, first->point, {1, 0, 0}, 2, 2, edgeEntries[i]};
        faceEntries[i] = PolyNeighbour{&edges[i], &origin, down};
    }
    *face = PolyFeature{POLY_FACE, &corners[0], {0, 0, 1}, 3, 3, faceEntries};
    Polyhedron bad;
    bad.vertexCount = 3;
    bad.vertices = corners;
    bad.featureCount = 7;
    bad.featureCapacity = 7;
    bad.features = f;

    Polyhedron segment;
    segment.buildSegment(Vector3{-1, 0, 1}, Vector3{1, 0, 1});
    PolyFeature* fa = &segment.features[2];
    PolyFeature* fb = face;
    EXPECT_EQ(phys_check_features(at(0, 0, 0), at(0, 0, 0), segment, bad, &fa, &fb, nullptr,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(fb, face);
    fb = face;
    float d = phys_closest_features(at(0, 0, 0), at(0, 0, 0), segment, bad, &fa, &fb, nullptr,
                                    nullptr, nullptr);
    EXPECT_FALSE(std::isnan(d));
    EXPECT_LE(phys_feature_steps(), 3 + 2 * 7 + 1);
    bad.features = nullptr;
    bad.vertices = nullptr;
}

TEST(ClosestFeatures, ClipKeepsTheInterval) {
    // The clip against a box face's four edge planes: a segment across the
    // face enters through one edge plane and leaves through the opposite one.
    Polyhedron box;
    box.buildBox(1, 1, 1);
    const PolyFeature* found = nullptr;
    for (int i = 0; i < box.featureCount; ++i) {
        if (box.features[i].type == POLY_FACE && box.features[i].vector.z == 1) {
            found = &box.features[i];
        }
    }
    ASSERT_NE(found, nullptr);
    const PolyFeature& top = *found;
    float lmin = 0, lmax = 1;
    PolyFeature *in, *out;
    EXPECT_TRUE(phys_clip_edge(Vector3{-3, 0, 1}, Vector3{3, 0, 1}, top, 0, top.neighbourCount,
                               lmin, lmax, in, out));
    EXPECT_FLOAT_EQ(lmin, 1.0f / 3);
    EXPECT_FLOAT_EQ(lmax, 2.0f / 3);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(in, out);
    lmin = 0;
    lmax = 1;
    EXPECT_FALSE(phys_clip_edge(Vector3{-3, 5, 1}, Vector3{3, 5, 1}, top, 0, top.neighbourCount,
                                lmin, lmax, in, out));
    EXPECT_EQ(in, out); // excluded by the +y edge's plane alone
    EXPECT_NE(in, nullptr);
    lmin = 0;
    lmax = 1;
    // Outside past a corner: neither plane alone excludes it.
    EXPECT_FALSE(phys_clip_edge(Vector3{0.5f, 3, 1}, Vector3{3, 0.5f, 1}, top, 0,
                                top.neighbourCount, lmin, lmax, in, out));
    EXPECT_NE(in, out);
}
