/*
 * Keeps a small hash table of force laws by pair of kinds and turns a law into a clamped push. The
 * manager fills it through add; find is called for each pair met in a frame, and the law it
 * returns is then evaluated with strength.
 */
#include "traffic/PedestrianForces.h"

#include <new>

namespace {

// The sum is unsigned because a signed one could overflow; (a, b) and (b, a) share a bucket but
// stay distinct entries.
int bucket_of(int32_t keyA, int32_t keyB) {
    return static_cast<int>((static_cast<uint32_t>(keyA) + static_cast<uint32_t>(keyB)) & 0xfu);
}

} // namespace

float PedestrianForceLaw::strength(float term, float radius) const {
    float s = k1 / (term - radius + k3) - k2;
    // Negative and NaN strengths are no force.
    if (!(s > 0.0f)) {
        return 0.0f;
    }
    return s < PEDESTRIAN_FORCE_CAP ? s : PEDESTRIAN_FORCE_CAP;
}

PedestrianForces::~PedestrianForces() {
    for (PedestrianForce*& bucket : buckets) {
        while (bucket != nullptr) {
            PedestrianForce* next = bucket->next;
            delete bucket;
            bucket = next;
        }
    }
}

void PedestrianForces::add(int32_t keyA, int32_t keyB, uint8_t flag,
                           const PedestrianForceLaw& ranking, const PedestrianForceLaw& steering) {
    // An existing entry is updated in place, so a pair never appears twice. If allocation fails
    // the table stays unchanged and the pair exerts no force.
    auto* entry = const_cast<PedestrianForce*>(find(keyA, keyB));
    if (entry == nullptr) {
        entry = new (std::nothrow) PedestrianForce;
        if (entry == nullptr) {
            return;
        }
        int bucket = bucket_of(keyA, keyB);
        entry->keyA = keyA;
        entry->keyB = keyB;
        entry->next = buckets[bucket];
        buckets[bucket] = entry;
    }
    entry->flag = flag;
    entry->ranking = ranking;
    entry->steering = steering;
}

const PedestrianForce* PedestrianForces::find(int32_t keyA, int32_t keyB) const {
    for (const PedestrianForce* entry = buckets[bucket_of(keyA, keyB)]; entry != nullptr;
         entry = entry->next) {
        if (entry->keyA == keyA && entry->keyB == keyB) {
            return entry;
        }
    }
    return nullptr;
}
