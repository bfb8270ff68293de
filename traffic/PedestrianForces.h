#pragma once

#include <cstdint>

// A force law: strength k1 / (term - radius + k3) - k2, never below 0 and
// never above PEDESTRIAN_FORCE_CAP. The cap keeps a term at the law's pole
// (where the denominator is 0) from giving an infinite strength, which
// would turn a weighted sum into inf / inf.
struct PedestrianForceLaw {
    float k1 = 0.0f;
    float k2 = 0.0f;
    float k3 = 0.0f;

    float strength(float term, float radius) const;
};

constexpr float PEDESTRIAN_FORCE_CAP = 1e6f;

// How an element of one kind acts on a pedestrian: flag 0 pushes always,
// flag 1 only against a pedestrian moving towards it; the ranking law
// chooses the neighbours (on squared gaps), the steering law pushes (on gaps).
struct PedestrianForce {
    int32_t keyA = 0;
    int32_t keyB = 0;
    uint8_t flag = 0;
    PedestrianForceLaw ranking;
    PedestrianForceLaw steering;
    PedestrianForce* next = nullptr;
};

// The force table: entries keyed by a pair of kinds, in 16 buckets chained
// by (keyA + keyB) & 0xf. Owns its entries.
class PedestrianForces {
public:
    PedestrianForces() = default;
    ~PedestrianForces();
    PedestrianForces(const PedestrianForces&) = delete;
    PedestrianForces& operator=(const PedestrianForces&) = delete;

    // Adds (or replaces the laws of) the entry of (keyA, keyB).
    void add(int32_t keyA, int32_t keyB, uint8_t flag, const PedestrianForceLaw& ranking,
             const PedestrianForceLaw& steering);
    // The entry of (keyA, keyB), or null when the pair has none.
    const PedestrianForce* find(int32_t keyA, int32_t keyB) const;

private:
    PedestrianForce* buckets[16] = {};
};
