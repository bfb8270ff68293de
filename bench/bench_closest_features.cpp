// The distance of two separated convex hulls: our closest-feature tracker,
// cold (from the first features) and warm (from the features of a pose 1 mm
// and 0.01 rad away), beside Bullet's GJK on convex hull shapes of the same
// vertices with no margin. One benchmark per hull, over seeded pairs of that
// hull; the counter "disagree" counts pairs whose distances differ by more
// than 0.1 mm.
#include "physics/Polyhedron.h"
#include "physics/phys_closest_features.h"
#include "tests/fixtures/convex_meshes.h"
#include "tests/fixtures/math_random.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kPairs = 64;

struct Hull {
    // The parameter is moved into the mesh member first, so the body must read mesh and not m,
    // which no longer holds the data.
    explicit Hull(TriangleMesh m) : mesh(std::move(m)) {
        core.buildFromTriangles(mesh.vertexCount(), mesh.vertices.data(), mesh.faceCount(),
                                mesh.faces.data());
        for (const Vector3& v : mesh.vertices) {
            // The farthest vertex from the local origin: a sphere of this radius about a pose's
            // position contains the hull in any rotation. make_pairs relies on that to keep pairs
            // apart.
            radius = std::fmax(radius, v.length());
            // The false puts off the bounding box update, which would otherwise run for each
            // point; recalcLocalAabb does it once after the loop.
            bullet.addPoint(btVector3(v.x, v.y, v.z), false);
        }
        bullet.recalcLocalAabb();
        bullet.setMargin(0.0f);
    }
    TriangleMesh mesh;
    Polyhedron core;
    float radius = 0.0f;
    btConvexHullShape bullet;
};

// A pair of poses of two copies of one hull, and the pose of A moved a little.
struct Pair {
    CorePose a;
    CorePose b;
    CorePose moved;
};

// The benchmark argument is an index into this table, so the DenseRange bounds at the end must
// change with its entries. Hulls are held by pointer and keep their addresses as the table grows.
std::vector<std::unique_ptr<Hull>>& hulls() {
    static std::vector<std::unique_ptr<Hull>> table = [] {
        std::vector<std::unique_ptr<Hull>> t;
        t.push_back(std::make_unique<Hull>(regular_tetrahedron_mesh(0.7f)));
        t.push_back(std::make_unique<Hull>(octahedron_mesh(0.6f)));
        t.push_back(std::make_unique<Hull>(box_mesh({-0.5f, -0.3f, -0.8f}, {0.5f, 0.3f, 0.8f})));
        t.push_back(std::make_unique<Hull>(icosphere_mesh(0, 0.5f)));
        t.push_back(std::make_unique<Hull>(icosphere_mesh(1, 0.7f)));
        t.push_back(std::make_unique<Hull>(icosphere_mesh(2, 0.7f)));
        return t;
    }();
    return table;
}

std::vector<Pair> make_pairs(const Hull& hull) {
    // The fixed seed gives all three benchmarks the same pairs for a hull. Adding or reordering
    // draws below changes every later pose.
    MathRandom random(2024);
    std::vector<Pair> pairs;
    for (int i = 0; i < kPairs; ++i) {
        Pair p;
        p.a.rotation = random.rotation();
        p.b.rotation = random.rotation();
        p.b.position = random.vector(-1, 1);
        Vector3 dir = random.unitVector();
        p.a.position = p.b.position;
        // Two bounding radii plus at least 0.05 leave a gap in any rotation. For a radius of 0.7
        // the centres are 1.45 to 3.4 apart. The 0.001 shift below can't close that gap, and the
        // small turn stays inside the sphere.
        p.a.position.addScaled(dir, 2.0f * hull.radius + random.uniform(0.05f, 2.0f));
        p.moved = p.a;
        p.moved.position.addScaled(random.unitVector(), 0.001f);
        Vector3 axis = random.unitVector();
        Matrix3 turn;
        turn.setIdentity();
        turn.setFromAxisAngle(axis.x, axis.y, axis.z, 0.01f);
        p.moved.rotation.preMultiply(turn);
        pairs.push_back(p);
    }
    return pairs;
}

// Entries are copied row for row without transposing, since Bullet's constructor also takes them
// by rows.
btTransform to_bullet(const CorePose& pose) {
    const auto& m = pose.rotation.m;
    btMatrix3x3 basis(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1],
                      m[2][2]);
    return btTransform(basis, btVector3(pose.position.x, pose.position.y, pose.position.z));
}

// fa and fb go in as the starting features and come out as the closest ones. Null on entry means a
// cold start.
float ours(const Hull& h, const CorePose& a, const CorePose& b, PolyFeature** fa,
           PolyFeature** fb) {
    return phys_closest_features(a, b, h.core, h.core, fa, fb, nullptr, nullptr, nullptr);
}

// The simplex and the detector are built anew in each call, so Bullet carries nothing over from
// one query to the next and its setup is timed too.
float bullets(Hull& h, const CorePose& a, const CorePose& b) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(&h.bullet, &h.bullet, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = to_bullet(a);
    input.m_transformB = to_bullet(b);
    btPointCollector output;
    detector.getClosestPoints(input, output, nullptr);
    return output.m_distance;
}

void OursCold(benchmark::State& state) {
    const Hull& hull = *hulls()[size_t(state.range(0))];
    std::vector<Pair> pairs = make_pairs(hull);
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ % pairs.size()];
        // Cleared in every iteration; kept outside the loop, they would turn this into a warm
        // start from another pair's features.
        PolyFeature* fa = nullptr;
        PolyFeature* fb = nullptr;
        benchmark::DoNotOptimize(ours(hull, p.a, p.b, &fa, &fb));
    }
    state.counters["vertices"] = double(hull.mesh.vertexCount());
}

void OursWarm(benchmark::State& state) {
    const Hull& hull = *hulls()[size_t(state.range(0))];
    std::vector<Pair> pairs = make_pairs(hull);
    std::vector<PolyFeature*> fa(pairs.size(), nullptr);
    std::vector<PolyFeature*> fb(pairs.size(), nullptr);
    // An untimed pass at pose a fills each pair's own features, so the first timed query is
    // already warm.
    for (size_t k = 0; k < pairs.size(); ++k) {
        ours(hull, pairs[k].a, pairs[k].b, &fa[k], &fb[k]);
    }
    // Each query starts from the features of the other pose of its pair.
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i % pairs.size();
        // Whole passes over the pairs alternate: queries 0 to 63 use the moved pose, 64 to 127
        // pose a, and so on. Starting with moved matters, because the features were primed at a.
        const CorePose& a = (i / pairs.size()) % 2 == 0 ? pairs[k].moved : pairs[k].a;
        benchmark::DoNotOptimize(ours(hull, a, pairs[k].b, &fa[k], &fb[k]));
        ++i;
    }
    state.counters["vertices"] = double(hull.mesh.vertexCount());
}

void Bullet(benchmark::State& state) {
    Hull& hull = *hulls()[size_t(state.range(0))];
    std::vector<Pair> pairs = make_pairs(hull);
    int disagree = 0;
    // The distances are compared before the timed loop, so our own queries add nothing to Bullet's
    // time.
    for (const Pair& p : pairs) {
        PolyFeature* fa = nullptr;
        PolyFeature* fb = nullptr;
        if (std::fabs(ours(hull, p.a, p.b, &fa, &fb) - bullets(hull, p.a, p.b)) > 1e-4f) {
            ++disagree;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(bullets(hull, p.a, p.b));
    }
    state.counters["vertices"] = double(hull.mesh.vertexCount());
    state.counters["disagree"] = disagree;
}

BENCHMARK(OursCold)->DenseRange(0, 5);
BENCHMARK(OursWarm)->DenseRange(0, 5);
BENCHMARK(Bullet)->DenseRange(0, 5);

} // namespace

BENCHMARK_MAIN();
