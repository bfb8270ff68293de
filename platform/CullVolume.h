#pragma once

#include "platform/Vector3.h"

// Modes of a CullVolume.
enum CullVolumeMode {
    CULL_SPHERE = 0,
    CULL_EVERYTHING = 2,
    CULL_PLANES = 3,
};

// The volume a cull test runs against: a sphere, everything, or the
// intersection of at most six half-spaces. The signed distance of a point p
// from plane {a, b, c, d} is a px + b py + c pz - d; positive is outside. The
// plane tests take the normals (a, b, c) to be of unit length.
struct CullVolume {
    static constexpr int kMaxPlanes = 6;

    int mode;
    int planeCount;
    float planes[kMaxPlanes][4];
    Vector3 sphereCenter;
    float sphereRadius;

    // Leaves every field undefined: the owner sets the volume before use. The
    // everything mode is set by the owner directly.
    CullVolume() {}

    void setSphere(const Vector3& center, float radius);
    // Mode planes from count planes of four floats each. A count above 6 keeps
    // the first 6; a count below 0 or null planes keep none.
    void setPlanes(int count, const float (*source)[4]);
};
