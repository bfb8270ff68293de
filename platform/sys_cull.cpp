/*
 * Judges the spheres and boxes of a batch against a cull volume and writes the answer back as the
 * entry's code, so the result of one test can be what a later test matches on. A judge function
 * compares a single entry with a single volume and returns a Verdict, without touching the entry.
 * The apply template runs one judge over the batch and turns verdicts into the codes set for that
 * test. The public functions are apply with a fixed judge, and sys_cull_function picks among them
 * from a constant table. Nothing is remembered between calls.
 */
#include "platform/sys_cull.h"

#include "platform/CullVolume.h"

#include <cmath>

namespace {

// These are the row and column counts of kTable, whose cells are filled by position. A changed
// kKinds moves every row, so the initialiser must change with it.
constexpr int kModes = 4;
constexpr int kKinds = 8;

// CROSSING means "not proven outside and not proven inside", so it is the answer when a test is
// unsure. KEEP is for an entry kind the judge does not know.
enum Verdict { OUTSIDE, INSIDE, CROSSING, KEEP };

// Left squared so that callers compare it with a squared reach and need no root.
float distance_sq(const float a[3], const Vector3& b) {
    float dx = a[0] - b.x;
    float dy = a[1] - b.y;
    float dz = a[2] - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Per-axis distances of the entry's centre from the volume's sphere centre.
void axis_distances(const CullEntry& entry, const Vector3& b, float t[3]) {
    // Dropping the sign folds all eight octants into one, so a box needs a single comparison per
    // axis instead of one for each side.
    t[0] = std::fabs(entry.center[0] - b.x);
    t[1] = std::fabs(entry.center[1] - b.y);
    t[2] = std::fabs(entry.center[2] - b.z);
}

// Positive on the side the normal points to, which counts as outside. The fourth number is
// subtracted: plane (1, 0, 0, 5) and a point at x = 7 give 2.
float plane_distance(const float plane[4], const float p[3]) {
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] - plane[3];
}

// Extents are half sizes, so this is the squared radius of the sphere around the box: extents (1,
// 2, 2) give 9, a radius of 3.
float half_diagonal_sq(const CullEntry& entry) {
    return entry.extent[0] * entry.extent[0] + entry.extent[1] * entry.extent[1] +
           entry.extent[2] * entry.extent[2];
}

// Does not tell inside from crossing: whatever may touch the volume is CROSSING.
Verdict sphere_overlap(const CullVolume& v, const CullEntry& entry) {
    float big_r = v.sphereRadius;
    switch (entry.kind) {
    case CULL_ENTRY_SPHERE: {
        float reach = big_r + entry.extent[0];
        // Touching counts as contact: radii 3 and 2 with centres 5 apart compare 25 with 25 and
        // give CROSSING.
        return distance_sq(entry.center, v.sphereCenter) <= reach * reach ? CROSSING : OUTSIDE;
    }
    case CULL_ENTRY_BOX: {
        float t[3];
        axis_distances(entry, v.sphereCenter, t);
        for (int i = 0; i < 3; ++i) {
            // Tests against the cube around the sphere, so a box near a corner of that cube can be
            // CROSSING without contact. With radius 1, extents 1 and distances of 1.9 on each
            // axis, all three axes pass although the nearest corner is about 1.56 away. OUTSIDE is
            // still certain, since one separated axis is enough.
            if (t[i] > big_r + entry.extent[i]) {
                return OUTSIDE;
            }
        }
        return CROSSING;
    }
    case CULL_ENTRY_EVERYTHING:
        return CROSSING;
    case CULL_ENTRY_NOTHING:
        return OUTSIDE;
    default:
        return KEEP;
    }
}

// For a sphere entry, the check that r is below big_r protects the squared difference. With big_r
// 2, r 5 and a squared distance of 4, (2 - 5) squared is 9 and would otherwise pass as INSIDE.
Verdict sphere_contain(const CullVolume& v, const CullEntry& entry) {
    float big_r = v.sphereRadius;
    switch (entry.kind) {
    case CULL_ENTRY_SPHERE: {
        float r = entry.extent[0];
        float e = distance_sq(entry.center, v.sphereCenter);
        if (e > (big_r + r) * (big_r + r)) {
            return OUTSIDE;
        }
        // Only a smaller sphere can lie inside; a larger one around the
        // volume holds it instead.
        return r < big_r && e < (big_r - r) * (big_r - r) ? INSIDE : CROSSING;
    }
    case CULL_ENTRY_BOX: {
        float t[3];
        axis_distances(entry, v.sphereCenter, t);
        float farthest = 0.0f;
        for (int i = 0; i < 3; ++i) {
            if (t[i] > big_r + entry.extent[i]) {
                return OUTSIDE;
            }
            // Distance to the far side of the box on this axis; the three squares add up to the
            // squared distance of the farthest corner. Distances (1, 0, 0) and extents (1, 1, 2)
            // give 4 + 1 + 4 = 9, which is inside a sphere of radius 4 (16).
            float corner = t[i] + entry.extent[i];
            farthest += corner * corner;
        }
        // The box lies inside when its farthest corner does.
        return farthest < big_r * big_r ? INSIDE : CROSSING;
    }
    // A sphere is finite and cannot hold an unbounded entry, so INSIDE is ruled out here.
    case CULL_ENTRY_EVERYTHING:
        return CROSSING;
    case CULL_ENTRY_NOTHING:
        return OUTSIDE;
    default:
        return KEEP;
    }
}

Verdict everything_contain(const CullVolume&, const CullEntry&) {
    return INSIDE;
}

// Outside when the entry lies wholly beyond one plane; inside when it lies
// wholly within every plane; the plane normals are unit vectors.
Verdict planes_test(const CullVolume& v, const CullEntry& entry, bool contain) {
    // Keeps the loops within the plane array. With no planes nothing can be outside, and a contain
    // test then finds every sphere and box INSIDE.
    int count = v.planeCount < 0 ? 0
                                 : (v.planeCount > CullVolume::kMaxPlanes ? CullVolume::kMaxPlanes
                                                                          : v.planeCount);
    switch (entry.kind) {
    case CULL_ENTRY_SPHERE: {
        float r = entry.extent[0];
        bool inside = true;
        for (int i = 0; i < count; ++i) {
            float d = plane_distance(v.planes[i], entry.center);
            if (d > r) {
                return OUTSIDE;
            }
            // One plane that the sphere touches or cuts is enough to lose INSIDE. For r = 2, a
            // distance of -3 keeps it, -1 makes the entry crossing and 3 has already returned
            // OUTSIDE.
            inside = inside && d < -r;
        }
        return contain && inside ? INSIDE : CROSSING;
    }
    case CULL_ENTRY_BOX: {
        // The box is taken as its circumscribed sphere.
        float g2 = half_diagonal_sq(entry);
        bool inside = true;
        for (int i = 0; i < count; ++i) {
            float d = plane_distance(v.planes[i], entry.center);
            // Comparing squares avoids the root but loses the sign, so the sign is tested
            // separately. With g2 = 9, a distance of 4 is outside, -4 is within this plane and 2
            // or -2 crosses it.
            if (d > 0.0f && d * d > g2) {
                return OUTSIDE;
            }
            inside = inside && d < 0.0f && d * d > g2;
        }
        return contain && inside ? INSIDE : CROSSING;
    }
    case CULL_ENTRY_EVERYTHING:
        return contain ? INSIDE : CROSSING;
    case CULL_ENTRY_NOTHING:
        return OUTSIDE;
    default:
        return KEEP;
    }
}

// This and planes_contain fix the flag, which gives planes_test the two-argument form that apply
// takes as its judge.
Verdict planes_overlap(const CullVolume& v, const CullEntry& entry) {
    return planes_test(v, entry, false);
}

Verdict planes_contain(const CullVolume& v, const CullEntry& entry) {
    return planes_test(v, entry, true);
}

// The judge is a template argument, so each public function gets its own loop. A test number out
// of range or a test without a volume leaves the batch as it is.
template <Verdict (*judge)(const CullVolume&, const CullEntry&)>
void apply(int test, CullBatch& batch) {
    if (test < 0 || test >= CullBatch::kMaxTests || batch.volumes[test] == nullptr) {
        return;
    }
    const CullVolume& volume = *batch.volumes[test];
    int match = batch.matchCodes[test];
    // Caps the count at the size of the entry array; a negative count makes the loop run zero
    // times.
    int count =
        batch.entryCount > CullBatch::kMaxEntries ? CullBatch::kMaxEntries : batch.entryCount;
    for (int i = 0; i < count; ++i) {
        CullEntry& entry = batch.entries[i];
        // The match code was read before the loop and each entry is visited once, so an entry
        // whose new code equals the match code is not judged again in this call.
        if (entry.code != match) {
            continue;
        }
        switch (judge(volume, entry)) {
        case OUTSIDE:
            entry.code = batch.outsideCodes[test];
            break;
        case INSIDE:
            entry.code = batch.insideCodes[test];
            break;
        case CROSSING:
            entry.code = batch.crossingCodes[test];
            break;
        case KEEP:
            break;
        }
    }
}

// Rows are modes and columns are kinds: planes with contain is mode 3, kind 2, cell 3 * 8 + 2 =
// 26. Many cells are null, so the result of a lookup must be checked before it is called.
const CullTestFunction kTable[kModes * kKinds] = {
    // sphere
    nullptr, sys_cull_sphere_overlap, sys_cull_sphere_contain, nullptr, nullptr, nullptr, nullptr,
    nullptr,
    // mode 1 has no cull volume
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // everything
    nullptr, nullptr, sys_cull_everything_contain, nullptr, nullptr, nullptr, nullptr, nullptr,
    // planes
    nullptr, sys_cull_planes_overlap, sys_cull_planes_contain, nullptr, nullptr, nullptr, nullptr,
    nullptr};

} // namespace

CullTestFunction sys_cull_function(int mode, int kind) {
    // Both indices are checked on their own, because mode 0 with kind 8 would otherwise land in
    // the first cell of mode 1.
    if (mode < 0 || mode >= kModes || kind < 0 || kind >= kKinds) {
        return nullptr;
    }
    return kTable[mode * kKinds + kind];
}

void sys_cull_sphere_overlap(int test, CullBatch& batch) {
    apply<sphere_overlap>(test, batch);
}

void sys_cull_sphere_contain(int test, CullBatch& batch) {
    apply<sphere_contain>(test, batch);
}

void sys_cull_everything_contain(int test, CullBatch& batch) {
    apply<everything_contain>(test, batch);
}

void sys_cull_planes_overlap(int test, CullBatch& batch) {
    apply<planes_overlap>(test, batch);
}

void sys_cull_planes_contain(int test, CullBatch& batch) {
    apply<planes_contain>(test, batch);
}
