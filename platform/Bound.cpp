#include "platform/Bound.h"

#include <cmath>

namespace {

float axis(const Vector3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

float distance_sq(const Vector3& a, const Vector3& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The smallest sphere around this sphere (b, big_r) and the sphere (c, r),
// which does not lie inside it: radius L = (|d| + R + r) / 2, centre moved from
// c towards b by L - r, where d = b - c.
void enclose(Vector3& b, float& big_r, const Vector3& c, float r, float e) {
    float len = std::sqrt(e);
    float grown = (len + big_r + r) * 0.5f;
    float k = (grown - r) / len;
    b.set(c.x + k * (b.x - c.x), c.y + k * (b.y - c.y), c.z + k * (b.z - c.z));
    big_r = grown;
}

// Grows the box bound to the union of its box and the box (c, h).
void grow_box(Vector3& center, Vector3& extent, const Vector3& c, const Vector3& h) {
    float mid[3];
    float half[3];
    for (int i = 0; i < 3; ++i) {
        float lo = std::fmin(axis(c, i) - axis(h, i), axis(center, i) - axis(extent, i));
        float hi = std::fmax(axis(c, i) + axis(h, i), axis(center, i) + axis(extent, i));
        mid[i] = (lo + hi) * 0.5f;
        half[i] = hi - mid[i];
    }
    center.set(mid[0], mid[1], mid[2]);
    extent.set(half[0], half[1], half[2]);
}

// Per-axis distances t_i = |c_i - b_i|.
void axis_distances(const Vector3& c, const Vector3& b, float t[3]) {
    for (int i = 0; i < 3; ++i) {
        t[i] = std::fabs(axis(c, i) - axis(b, i));
    }
}

// The squared distance from the centre of a sphere to the farthest corner of a
// box whose centre lies t away per axis with half extents h: sum (t_i + h_i)^2.
float farthest_corner_sq(const float t[3], const Vector3& h) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float far = t[i] + axis(h, i);
        sum += far * far;
    }
    return sum;
}

} // namespace

void Bound::mergeSphere(const Vector3& c, float r) {
    if (mode == BOUND_SPHERE) {
        float big_r = extent.x;
        float e = distance_sq(center, c);
        if (e <= (big_r - r) * (big_r - r)) {
            if (r > big_r) {
                center = c;
                extent.x = r;
            }
            return;
        }
        enclose(center, extent.x, c, r, e);
        return;
    }
    if (mode == BOUND_AABB) {
        grow_box(center, extent, c, Vector3{r, r, r});
    }
}

void Bound::mergeBox(const Vector3& c, const Vector3& h) {
    if (mode == BOUND_SPHERE) {
        // The box is taken as its circumscribed sphere.
        float g = h.length();
        float big_r = extent.x;
        float e = distance_sq(center, c);
        if (e > (big_r - g) * (big_r - g)) {
            enclose(center, extent.x, c, g, e);
        } else if (big_r < g) {
            center = c;
            extent.x = g;
        }
        return;
    }
    if (mode == BOUND_AABB) {
        grow_box(center, extent, c, h);
    }
}

void Bound::merge(const Bound& other) {
    switch (other.mode) {
    case BOUND_SPHERE:
        mergeSphere(other.center, other.extent.x);
        break;
    case BOUND_AABB:
        mergeBox(other.center, other.extent);
        break;
    case BOUND_INF:
        // A planes bound stays as it is even then.
        if (mode != BOUND_PLANES) {
            mode = BOUND_INF;
        }
        break;
    default:
        break;
    }
}

int Bound::classifySphere(const Vector3& c, float r) const {
    if (mode == BOUND_SPHERE) {
        float big_r = extent.x;
        float e = distance_sq(center, c);
        if (e > (big_r + r) * (big_r + r)) {
            return BOUND_DISJOINT;
        }
        if (e >= (big_r - r) * (big_r - r)) {
            return BOUND_CROSSING;
        }
        return r > big_r ? BOUND_INSIDE : BOUND_HOLDS;
    }
    if (mode == BOUND_AABB) {
        float t[3];
        axis_distances(c, center, t);
        bool held = true;
        for (int i = 0; i < 3; ++i) {
            if (t[i] > r + axis(extent, i)) {
                return BOUND_DISJOINT;
            }
            held = held && t[i] < axis(extent, i) - r;
        }
        if (held) {
            return BOUND_HOLDS;
        }
        // This box lies in the sphere when its farthest corner does.
        return farthest_corner_sq(t, extent) < r * r ? BOUND_INSIDE : BOUND_CROSSING;
    }
    return BOUND_UNKNOWN;
}

int Bound::classifyBox(const Vector3& c, const Vector3& e) const {
    if (mode != BOUND_SPHERE && mode != BOUND_AABB) {
        return BOUND_UNKNOWN;
    }
    float t[3];
    axis_distances(c, center, t);
    if (mode == BOUND_SPHERE) {
        float big_r = extent.x;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            if (t[i] > axis(e, i) + big_r) {
                return BOUND_DISJOINT;
            }
            inside = inside && t[i] < axis(e, i) - big_r;
        }
        if (inside) {
            return BOUND_INSIDE;
        }
        // The box lies in this sphere when its farthest corner does.
        return farthest_corner_sq(t, e) < big_r * big_r ? BOUND_HOLDS : BOUND_CROSSING;
    }
    bool inside = true;
    bool held = true;
    for (int i = 0; i < 3; ++i) {
        float own = axis(extent, i);
        float other = axis(e, i);
        if (t[i] > other + own) {
            return BOUND_DISJOINT;
        }
        inside = inside && t[i] < other - own;
        held = held && t[i] < own - other;
    }
    if (inside) {
        return BOUND_INSIDE;
    }
    return held ? BOUND_HOLDS : BOUND_CROSSING;
}
