#pragma once

#include "traffic/WalkElement.h"

#include "resources/ResourceRef.h"
#include "world/WorldTraffic.h"

#include <cstdint>

class WalkNetwork;

constexpr int PEDESTRIAN_NEIGHBOURS = 4;

// One of the strongest influences on a pedestrian this frame: its ranking
// strength, the other element, the squared gap and the vector to it (as the
// other's distanceTo gave them) and the other's velocity.
struct PedestrianNeighbour {
    float strength = 0.0f;
    const WalkElement* other = nullptr;
    float gap2 = 0.0f;
    WalkVector vector;
    WalkVector velocity;
};

// A pedestrian: a light record walking inside its network, in the network's
// local coordinates, shown by its "ped" object (when a type was registered).
// neighbourCount -1 marks one that was hit. The record's token
// (TOKEN_PEDESTRIAN) is its ped object's link back to it; the token goes
// when the record returns to its pool. Pool record of the pedestrian
// manager.
class Pedestrian : public WalkElement, public WorldPedestrian {
public:
    Pedestrian() = default;
    ~Pedestrian() override;
    Pedestrian(const Pedestrian&) = delete;
    Pedestrian& operator=(const Pedestrian&) = delete;

    // The gap |this - asking| minus this one's radius, squared, with the
    // vector from asking towards this one scaled to the gap and this one's
    // velocity. Overlapping (a gap not above 0) gives 0 and the unit vector
    // towards this one (zero when the two stand on the same spot).
    float distanceTo(const Pedestrian& asking, WalkVector* vector,
                     WalkVector* velocity) const override;
    int kind() const override { return WALK_PEDESTRIAN; }
    void markHit() override { neighbourCount = -1; }
    // The token its ped object links to it by.
    int token() { return sys_token_of(static_cast<WorldPedestrian*>(this), TOKEN_PEDESTRIAN); }

    Pedestrian* next = nullptr;
    WalkNetwork* network = nullptr;
    float x = 0.0f;
    float z = 0.0f;
    float previousX = 0.0f;
    float previousZ = 0.0f;
    WalkVector velocity;
    WalkVector wish;
    float radius = 1.0f;
    PedestrianNeighbour neighbours[PEDESTRIAN_NEIGHBOURS];
    int32_t neighbourCount = 0;
    ResourceRef object;
    uint32_t typeKey = 0;
    float heading = 0.0f;
};
