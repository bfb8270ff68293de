/*
 * Measures a pedestrian's gap to a polygon edge and sums a polygon's signed area.
 */
#include "traffic/WalkNetwork.h"

#include "traffic/Pedestrian.h"

float WalkEdge::distanceTo(const Pedestrian& asking, WalkVector* vector,
                           WalkVector* velocity) const {
    float px = asking.x;
    float pz = asking.z;
    // Shifts the pedestrian by the difference of origins: local x 2 from origin 100 is 12 for
    // origin 90.
    if (asking.network != network && asking.network != nullptr && network != nullptr) {
        px += asking.network->originX - network->originX;
        pz += asking.network->originZ - network->originZ;
    }
    float dx = x2 - x1;
    float dz = z2 - z1;
    float along = (px - x1) * dx + (pz - z1) * dz;
    float squared = dx * dx + dz * dz;
    float nearX = x1;
    float nearZ = z1;
    // Also takes an edge of zero length, so the division below never meets zero.
    if (along >= squared) {
        nearX = x2;
        nearZ = z2;
    } else if (along > 0.0f) {
        float t = along / squared;
        nearX = x1 + t * dx;
        nearZ = z1 + t * dz;
    }
    *vector = {nearX - px, nearZ - pz};
    *velocity = {};
    return vector->x * vector->x + vector->z * vector->z;
}

float WalkNetwork::area() const {
    float sum = 0.0f;
    for (const WalkEdge* edge = edges; edge != nullptr; edge = edge->next) {
        // A unit square run (0,0), (1,0), (1,1), (0,1) sums to 1, and to -1 in reverse.
        sum += (edge->z1 + edge->z2) * (edge->x1 - edge->x2) / 2.0f;
    }
    return sum;
}
