#include "traffic/Pedestrian.h"

#include "traffic/WalkNetwork.h"

Pedestrian::~Pedestrian() {
    sys_token_drop(static_cast<WorldPedestrian*>(this));
}

float Pedestrian::distanceTo(const Pedestrian& asking, WalkVector* vector,
                             WalkVector* otherVelocity) const {
    WalkVector d = {x - asking.x, z - asking.z};
    if (asking.network != network && asking.network != nullptr && network != nullptr) {
        d.x -= asking.network->originX - network->originX;
        d.z -= asking.network->originZ - network->originZ;
    }
    float distance = walk_length(d);
    float gap = distance - radius;
    if (!(gap > 0.0f)) {
        // Overlapping: no gap, but the direction towards the other is kept
        // (unit length), so that the two can still push apart.
        *vector = distance > 0.0f ? WalkVector{d.x / distance, d.z / distance} : WalkVector{};
        *otherVelocity = velocity;
        return 0.0f;
    }
    *vector = {d.x / distance * gap, d.z / distance * gap};
    *otherVelocity = velocity;
    return gap * gap;
}
