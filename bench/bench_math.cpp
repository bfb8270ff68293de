// The math types, bounds and cull batches beside straightforward glm code doing
// the same work on the same seeded inputs. Each pair is named Ours/... and
// Glm/...; their ratio is read from one run.
#include "platform/Bound.h"
#include "platform/CullTester.h"
#include "platform/sys_math.h"
#include "tests/fixtures/cull_batch.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/math_random.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// A power of two, so & (kInputs - 1) wraps an index without a division: (1023 + 1) & 1023 is 0.
constexpr int kInputs = 1024;

// Parallel arrays: index i names the same input in each of them. The glm arrays are converted from
// our own values, not drawn again, so both sides of a pair work on equal numbers.
struct Inputs {
    std::vector<Matrix3> matrices;
    std::vector<glm::mat3> glmMatrices;
    std::vector<Ypr> angles;
    std::vector<Quaternion> quaternions;
    std::vector<glm::quat> glmQuaternions;
    std::vector<float> weights;
    std::vector<Bound> bounds;
    std::vector<SampledVolume> volumes;

    Inputs() {
        // A fixed seed gives the same inputs in each run. All arrays draw from this one generator,
        // so adding or moving a draw changes the values that come after it.
        MathRandom random(2024);
        for (int i = 0; i < kInputs; ++i) {
            matrices.push_back(random.rotation());
            glmMatrices.push_back(to_glm(matrices.back()));
            angles.push_back(random.ypr());
            quaternions.push_back(random.unitQuaternion());
            glmQuaternions.push_back(to_glm(quaternions.back()));
            weights.push_back(random.uniform(0.0f, 1.0f));
            SampledVolume own = random_volume(random, i % 2 == 1);
            bounds.push_back(Bound{own.box ? BOUND_AABB : BOUND_SPHERE, own.center, own.extent});
            // The flag for a bound has period 2 and the one for a volume period 3, so all four
            // pairings of the two flags come up within any six inputs.
            volumes.push_back(random_volume(random, i % 3 == 0));
        }
    }
};

// Built on the first call. The benchmarks fetch the reference before their timed loop, so the
// set-up is not measured.
const Inputs& inputs() {
    static const Inputs data;
    return data;
}

glm::vec3 vec(const Vector3& v) {
    return glm::vec3(v.x, v.y, v.z);
}

// The bound classification written plainly with glm vectors.
int glm_classify_sphere(const Bound& b, glm::vec3 c, float r) {
    // The result codes are 1 for apart, 2 for crossing, 4 for the bound inside the sphere and 8
    // for the sphere inside the bound.
    glm::vec3 center = vec(b.center);
    if (b.mode == BOUND_SPHERE) {
        float big_r = b.extent.x;
        float e = glm::dot(center - c, center - c);
        // Squared distances save the square root. With big_r 3 and r 1, e above 16 is apart, e
        // from 4 to 16 is crossing, and e below 4 means one contains the other.
        if (e > (big_r + r) * (big_r + r)) {
            return 1;
        }
        if (e >= (big_r - r) * (big_r - r)) {
            return 2;
        }
        // Equal radii do not get here: their difference is 0, so e >= 0 has already returned 2.
        return r > big_r ? 4 : 8;
    }
    glm::vec3 h = vec(b.extent);
    // A box is symmetric about its centre, so the absolute offset lets one comparison per axis
    // stand for both opposite faces.
    glm::vec3 t = glm::abs(c - center);
    if (glm::any(glm::greaterThan(t, h + r))) {
        return 1;
    }
    // When r exceeds h on an axis, h - r is negative and t, which is not, fails the test; a large
    // sphere falls through to the corner test.
    if (glm::all(glm::lessThan(t, h - r))) {
        return 8;
    }
    // The offset from c to the farthest corner of the box. If that corner is within r, the whole
    // box is.
    glm::vec3 far = t + h;
    return glm::dot(far, far) < r * r ? 4 : 2;
}

// Same codes as glm_classify_sphere, with the box in the sphere's place: 4 is the bound inside the
// box, 8 the box inside the bound. Crossing, 2, is what remains when no other test holds.
int glm_classify_box(const Bound& b, glm::vec3 c, glm::vec3 e) {
    glm::vec3 center = vec(b.center);
    glm::vec3 t = glm::abs(c - center);
    if (b.mode == BOUND_SPHERE) {
        float big_r = b.extent.x;
        if (glm::any(glm::greaterThan(t, e + big_r))) {
            return 1;
        }
        if (glm::all(glm::lessThan(t, e - big_r))) {
            return 4;
        }
        glm::vec3 far = t + e;
        return glm::dot(far, far) < big_r * big_r ? 8 : 2;
    }
    glm::vec3 h = vec(b.extent);
    if (glm::any(glm::greaterThan(t, e + h))) {
        return 1;
    }
    // With e 3, h 1 and t 1 on each axis, 1 < 2 holds and the bound is inside: 4. Two equal boxes
    // on one centre give 0 < 0 in both containment tests and end as 2.
    if (glm::all(glm::lessThan(t, e - h))) {
        return 4;
    }
    return glm::all(glm::lessThan(t, h - e)) ? 8 : 2;
}

void Ours_Matrix3Product(benchmark::State& state) {
    const Inputs& in = inputs();
    Matrix3 out;
    int i = 0;
    for (auto _ : state) {
        // Each matrix is multiplied by its successor, the last by the first, so the operands
        // change from one iteration to the next.
        out.setProduct(in.matrices[i], in.matrices[(i + 1) & (kInputs - 1)]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
}

void Glm_Matrix3Product(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        glm::mat3 out = in.glmMatrices[i] * in.glmMatrices[(i + 1) & (kInputs - 1)];
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
}

void Ours_Matrix3FromYpr(benchmark::State& state) {
    const Inputs& in = inputs();
    Matrix3 out;
    int i = 0;
    for (auto _ : state) {
        out.setFromYpr(in.angles[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
}

void Glm_Matrix3FromYpr(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        const Ypr& a = in.angles[i];
        // glm builds a 4 x 4 matrix here, while our side fills a Matrix3.
        glm::mat4 out = glm::eulerAngleYXZ(a.yaw, a.pitch, a.roll);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
}

void Ours_QuaternionSlerp(benchmark::State& state) {
    const Inputs& in = inputs();
    Quaternion out;
    int i = 0;
    for (auto _ : state) {
        out.setSlerp(in.quaternions[i], in.quaternions[(i + 1) & (kInputs - 1)], in.weights[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
}

void Glm_QuaternionSlerp(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        glm::quat out = glm::slerp(in.glmQuaternions[i], in.glmQuaternions[(i + 1) & (kInputs - 1)],
                                   in.weights[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
}

void Ours_QuaternionFromMatrix(benchmark::State& state) {
    const Inputs& in = inputs();
    Quaternion out;
    int i = 0;
    for (auto _ : state) {
        out.setFromMatrix(in.matrices[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
}

void Glm_QuaternionFromMatrix(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        glm::quat out = glm::quat_cast(in.glmMatrices[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
}

void Ours_BoundClassifySphere(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        const SampledVolume& v = in.volumes[i];
        // The volume's extent.x serves as the radius whatever kind of volume was drawn; the glm
        // side reads the same value, so the two still see equal spheres.
        benchmark::DoNotOptimize(in.bounds[i].classifySphere(v.center, v.extent.x));
        i = (i + 1) & (kInputs - 1);
    }
}

void Glm_BoundClassifySphere(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        const SampledVolume& v = in.volumes[i];
        benchmark::DoNotOptimize(glm_classify_sphere(in.bounds[i], vec(v.center), v.extent.x));
        i = (i + 1) & (kInputs - 1);
    }
}

void Ours_BoundClassifyBox(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        const SampledVolume& v = in.volumes[i];
        benchmark::DoNotOptimize(in.bounds[i].classifyBox(v.center, v.extent));
        i = (i + 1) & (kInputs - 1);
    }
}

void Glm_BoundClassifyBox(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        const SampledVolume& v = in.volumes[i];
        benchmark::DoNotOptimize(glm_classify_box(in.bounds[i], vec(v.center), vec(v.extent)));
        i = (i + 1) & (kInputs - 1);
    }
}

// A full batch of 16 spheres and boxes: a sphere overlap test, then a contain
// test against six planes for the entries the first found crossing.
struct CullSetup {
    CullVolume sphere = sphere_volume({0, 0, 0}, 3);
    CullVolume cube = cube_volume(2);
    CullBatch batch = empty_batch();

    CullSetup() {
        MathRandom random(99);
        // Entries start with code 1, the code the first test takes as its input.
        for (int i = 0; i < CullBatch::kMaxEntries; ++i) {
            batch.entries[i] = entry_of(random_volume(random, i % 2 == 1), 1);
        }
        batch.entryCount = CullBatch::kMaxEntries;
        // The order of the two tests matters: this one marks entries 2 or 4, and the next takes up
        // only those marked 4.
        batch.addTest(sphere, CULL_OVERLAP, 1, 2, 3, 4);
        batch.addTest(cube, CULL_CONTAIN, 4, 2, 3, 5);
    }
};

void Ours_CullTesterRun(benchmark::State& state) {
    CullSetup setup;
    CullTester tester;
    for (auto _ : state) {
        // A run overwrites the codes, so they go back to 1 before the next; otherwise the first
        // test would find no entries to work on. The glm loop pays for the same reset.
        for (CullEntry& e : setup.batch.entries) {
            e.code = 1;
        }
        tester.run(setup.batch);
        benchmark::DoNotOptimize(setup.batch.entries);
    }
}

struct GlmEntry {
    int kind;
    int code;
    glm::vec3 center;
    glm::vec3 extent;
};

void Glm_CullTesterRun(benchmark::State& state) {
    // The same seeded set-up as our side, so the entries, the sphere and the planes copied below
    // are equal.
    CullSetup setup;
    GlmEntry entries[CullBatch::kMaxEntries];
    for (int i = 0; i < CullBatch::kMaxEntries; ++i) {
        const CullEntry& e = setup.batch.entries[i];
        entries[i] = {e.kind, e.code, glm::vec3(e.center[0], e.center[1], e.center[2]),
                      glm::vec3(e.extent[0], e.extent[1], e.extent[2])};
    }
    glm::vec4 planes[6];
    for (int i = 0; i < 6; ++i) {
        const float* p = setup.cube.planes[i];
        // The stored distance is negated so that a dot product with (center, 1) gives n.c - p[3],
        // which is positive on the outer side of the plane.
        planes[i] = glm::vec4(p[0], p[1], p[2], -p[3]);
    }
    const glm::vec3 b = vec(setup.sphere.sphereCenter);
    const float big_r = setup.sphere.sphereRadius;
    for (auto _ : state) {
        for (GlmEntry& e : entries) {
            e.code = 1;
        }
        for (GlmEntry& e : entries) {
            bool sphere = e.kind == CULL_ENTRY_SPHERE;
            bool touch =
                sphere ? glm::dot(e.center - b, e.center - b) <=
                             (big_r + e.extent.x) * (big_r + e.extent.x)
                       : glm::all(glm::lessThanEqual(glm::abs(e.center - b), e.extent + big_r));
            e.code = touch ? 4 : 2;
        }
        for (GlmEntry& e : entries) {
            if (e.code != 4) {
                continue;
            }
            bool sphere = e.kind == CULL_ENTRY_SPHERE;
            // For a box this is half its diagonal, whatever way the plane faces: extent (1, 2, 2)
            // reaches 3. The box is thus tested as the sphere around it.
            float reach = sphere ? e.extent.x : glm::length(e.extent);
            bool inside = true;
            int code = 0;
            for (const glm::vec4& plane : planes) {
                float d = glm::dot(plane, glm::vec4(e.center, 1.0f));
                // Wholly beyond one plane is enough to be outside, so the remaining planes are
                // skipped.
                if (d > reach) {
                    code = 2;
                    break;
                }
                inside = inside && d < -reach;
            }
            // code is set only by that early exit. Otherwise the entry is 3 when it lies behind
            // all six planes by more than its reach, and 5 when it crosses at least one.
            e.code = code != 0 ? code : (inside ? 3 : 5);
        }
        benchmark::DoNotOptimize(entries);
    }
}

} // namespace

// Registered pair by pair, so the two sides of a comparison run one after the other.
BENCHMARK(Ours_Matrix3Product);
BENCHMARK(Glm_Matrix3Product);
BENCHMARK(Ours_Matrix3FromYpr);
BENCHMARK(Glm_Matrix3FromYpr);
BENCHMARK(Ours_QuaternionSlerp);
BENCHMARK(Glm_QuaternionSlerp);
BENCHMARK(Ours_QuaternionFromMatrix);
BENCHMARK(Glm_QuaternionFromMatrix);
BENCHMARK(Ours_BoundClassifySphere);
BENCHMARK(Glm_BoundClassifySphere);
BENCHMARK(Ours_BoundClassifyBox);
BENCHMARK(Glm_BoundClassifyBox);
BENCHMARK(Ours_CullTesterRun);
BENCHMARK(Glm_CullTesterRun);

BENCHMARK_MAIN();
