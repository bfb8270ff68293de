#pragma once

#include "traffic/WalkElement.h"

#include "resources/ResourceRef.h"

#include <cstdint>

class WalkNetwork;

// One edge of a walk network's polygon, in the network's local coordinates:
// a wall (neighbour key -1) or a doorway into the network of the neighbour
// key. Its normal points into the polygon; neighbour is the loaded network of
// the key, null for walls and for keys that are not loaded. Pool record of
// the pedestrian manager.
class WalkEdge : public WalkElement {
public:
    // The squared distance from the pedestrian to the segment, the vector to
    // its nearest point (an end point before or beyond the segment), velocity 0.
    float distanceTo(const Pedestrian& asking, WalkVector* vector,
                     WalkVector* velocity) const override;
    int kind() const override { return neighbourKey == -1 ? WALK_WALL : WALK_DOORWAY; }
    // True when the local point lies on the outer side of the edge's line.
    bool crossedBy(float x, float z) const {
        return (x - x1) * normalX + (z - z1) * normalZ < 0.0f;
    }

    WalkEdge* next = nullptr;
    WalkNetwork* network = nullptr;
    float x1 = 0.0f;
    float z1 = 0.0f;
    float x2 = 0.0f;
    float z2 = 0.0f;
    int32_t neighbourKey = -1;
    float normalX = 0.0f;
    float normalZ = 0.0f;
    WalkNetwork* neighbour = nullptr;
};

// A network whose pedestrians and walls the pedestrians of a network take
// into account: its key and the loaded network (null when not loaded).
struct WalkNeighbourLink {
    WalkNeighbourLink* next = nullptr;
    int32_t key = 0;
    WalkNetwork* network = nullptr;
};

// One walkway: a flat polygon of edges with its origin and height plane.
// Pedestrian positions are local: world x = originX + x, world z = originZ
// + z, height a x + b z + c. Lists end in null; the records come from the
// pedestrian manager's pools. nextByKey chains the manager's key table.
class WalkNetwork {
public:
    float height(float x, float z) const { return planeA * x + planeB * z + planeC; }
    // The signed area of the polygon; positive when its corners run so that
    // every edge normal points inwards.
    float area() const;

    WalkNetwork* next = nullptr;
    WalkNetwork* nextByKey = nullptr;
    WalkEdge* edges = nullptr;
    WalkNeighbourLink* neighbours = nullptr;
    Pedestrian* pedestrians = nullptr;
    int32_t key = 0;
    float originX = 0.0f;
    float originZ = 0.0f;
    float planeA = 0.0f;
    float planeB = 0.0f;
    float planeC = 0.0f;
    ResourceRef object;
};
