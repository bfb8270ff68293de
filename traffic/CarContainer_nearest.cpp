#include "traffic/CarContainer.h"

#include <cmath>

namespace {

// Keeps the crossing of pool whose centre distance from p differs least from
// distance, replacing best only when strictly nearer.
template <typename T>
void nearest_of(const ElementPool<T>& pool, const Vector3& p, float distance,
                TrafficCrossing** best, float* bestMiss) {
    for (int i = 0; i < pool.size(); ++i) {
        TrafficCrossing* c = pool.at(i);
        Vector3 d{c->centre.x - p.x, c->centre.y - p.y, c->centre.z - p.z};
        float miss = std::fabs(d.length() - distance);
        if (*best == nullptr || miss < *bestMiss) {
            *best = c;
            *bestMiss = miss;
        }
    }
}

} // namespace

TrafficCrossing* CarContainer::findNearestCrossing(const Vector3& p, float distance) const {
    TrafficCrossing* best = nullptr;
    float bestMiss = 0.0f;
    nearest_of(crossings, p, distance, &best, &bestMiss);
    nearest_of(lightCrossings, p, distance, &best, &bestMiss);
    return best;
}
