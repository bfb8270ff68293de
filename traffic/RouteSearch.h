#pragma once

#include "platform/Vector3.h"

class CarContainer;
class TrafficCrossing;
class TrafficRoad;

// Where a route search ends: the goal crossing and, when the goal lies on a
// road, that road's far crossing with the distances from the goal point to
// each (without a goal road far is the goal crossing and both offsets are 0).
struct RouteGoal {
    TrafficCrossing* crossing;
    TrafficCrossing* far;
    float offset;    // from the goal point to crossing
    float farOffset; // from the goal point to far
    bool onRoad;
};

// The A* search of one route request over the crossings (nodes) and roads
// (edges) of the current network. A road from X to Y costs (road weight limit
// / spare value of its first segment + 4) x its length x 0.2, so roads with
// more tracks cost less per metre; with a limit of 0 (no road has a track)
// the ratio counts as 1, and a spare value of 0 under a positive limit costs
// infinity. Reaching the goal crossing adds its offset, the far crossing its
// own. The estimate of a crossing is its straight distance to the goal (the
// smaller of both ends plus their offsets with a goal road).
//
// Crossings keep the best cost found (routeCost, -1.0 for none) instead of a
// closed set; an entry whose crossing was reached more cheaply meanwhile is
// still expanded. Roads with a positive flag index are never used. A cost
// that is not a number (float overflow of a damaged network) is not taken.
// The node and heap arrays start with room for 1024 entries and grow by
// 1024; they are freed with the search. Game thread only.
class RouteSearch {
public:
    struct Node {
        int parent; // -1 for a seed
        TrafficCrossing* crossing;
        TrafficRoad* road; // by which the crossing was reached; null for a seed
    };

    RouteSearch(const CarContainer& container, const RouteGoal& goal);
    ~RouteSearch();
    RouteSearch(const RouteSearch&) = delete;
    RouteSearch& operator=(const RouteSearch&) = delete;

    // The estimate of crossing x.
    float estimate(const TrafficCrossing* x) const;
    // Adds a seed node for crossing at cost g. 0, or -1 when the arrays
    // cannot grow.
    int seed(TrafficCrossing* crossing, float g);
    // Sets every crossing's route cost to none; called after the seeds.
    void resetCosts();
    // Searches until an entry of the goal or far crossing is taken out. Its
    // node index, or -1 when the heap runs empty (no way) or an array cannot
    // grow.
    int run();

    const Node& node(int index) const { return nodes[index]; }
    // The cost of the entry that run ended with.
    float goalCost() const { return endCost; }

private:
    struct OpenEntry {
        float g;
        float h;
        int node;
    };

    int add(int parent, TrafficCrossing* crossing, TrafficRoad* road, float g, float h);
    OpenEntry pop();
    void expand(const OpenEntry& entry);
    float roadCost(const TrafficRoad& road) const;

    const CarContainer& net;
    RouteGoal goal;
    Node* nodes = nullptr;
    int nodeCount = 0;
    int nodeCapacity = 0;
    OpenEntry* heap = nullptr;
    int heapCount = 0;
    int heapCapacity = 0;
    bool failed = false;
    float endCost = 0.0f;
};
