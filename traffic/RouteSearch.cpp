/*
 * Searches for a low-cost way over the crossings by A*. Seeds enter through add, which stores a
 * node and puts an entry for it on a binary heap ordered by g + h. The caller seeds first, then
 * calls resetCosts, then run, which pops entries and lets expand add the neighbours that got
 * cheaper. Nodes stay in their array, so the route can be read back from the returned index
 * through the parent indices. A failed allocation sets failed for good and ends the search.
 */
#include "traffic/RouteSearch.h"

#include "traffic/CarContainer.h"

#include "platform/sys_memory.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr int kGrowth = 1024;

float centre_distance(const TrafficCrossing* a, const TrafficCrossing* b) {
    Vector3 d{a->centre.x - b->centre.x, a->centre.y - b->centre.y, a->centre.z - b->centre.z};
    return d.length();
}

// Room for one more element in a sys_alloc array growing by kGrowth.
template <typename T>
bool make_room(T** array, int count, int* capacity) {
    if (count < *capacity) {
        return true;
    }
    long long grown = (long long)*capacity + kGrowth;
    // The size goes to sys_realloc as an int, so growth beyond INT_MAX bytes is refused; the sum
    // is done in long long so that it cannot overflow first.
    if (grown * (long long)sizeof(T) > INT_MAX) {
        return false;
    }
    void* block = sys_realloc(*array, int(grown * (long long)sizeof(T)));
    // On failure the caller's pointer and capacity stay as they were, so the destructor still has
    // the old pointer to free.
    if (block == nullptr) {
        return false;
    }
    *array = static_cast<T*>(block);
    *capacity = int(grown);
    return true;
}

template <typename T>
void reset_pool_costs(const ElementPool<T>& pool) {
    // Any negative cost means none: expand compares only with costs of 0 or more, so the first
    // cost offered is taken.
    for (int i = 0; i < pool.size(); ++i) {
        pool.at(i)->routeCost = -1.0f;
    }
}

} // namespace

RouteSearch::RouteSearch(const CarContainer& container, const RouteGoal& goal)
    : net(container), goal(goal) {
    failed = !make_room(&nodes, 0, &nodeCapacity) || !make_room(&heap, 0, &heapCapacity);
}

RouteSearch::~RouteSearch() {
    sys_free(nodes);
    sys_free(heap);
}

float RouteSearch::estimate(const TrafficCrossing* x) const {
    float h = centre_distance(x, goal.crossing);
    if (!goal.onRoad) {
        return h;
    }
    // The goal can be entered from either end of its road, so the shorter way counts: 100 m + 30
    // against 60 m + 20 gives 80.
    float viaFar = centre_distance(x, goal.far) + goal.farOffset;
    h += goal.offset;
    return viaFar < h ? viaFar : h;
}

int RouteSearch::add(int parent, TrafficCrossing* crossing, TrafficRoad* road, float g, float h) {
    // Room is made in both arrays before either is written, so a node never lacks its heap entry.
    if (failed || !make_room(&nodes, nodeCount, &nodeCapacity) ||
        !make_room(&heap, heapCount, &heapCapacity)) {
        failed = true;
        return -1;
    }
    nodes[nodeCount] = Node{parent, crossing, road};
    // The new entry rises while its sum is strictly smaller than its parent's.
    OpenEntry entry{g, h, nodeCount++};
    int i = heapCount++;
    while (i > 0) {
        int up = (i - 1) / 2;
        if (!(entry.g + entry.h < heap[up].g + heap[up].h)) {
            break;
        }
        heap[i] = heap[up];
        i = up;
    }
    heap[i] = entry;
    return 0;
}

RouteSearch::OpenEntry RouteSearch::pop() {
    // The heap must not be empty. The last entry fills the gap at the top: smaller children move
    // up until it fits.
    OpenEntry top = heap[0];
    OpenEntry last = heap[--heapCount];
    float lastSum = last.g + last.h;
    int i = 0;
    for (;;) {
        int child = 2 * i + 1;
        if (child >= heapCount) {
            break;
        }
        if (child + 1 < heapCount &&
            heap[child + 1].g + heap[child + 1].h < heap[child].g + heap[child].h) {
            ++child;
        }
        if (!(heap[child].g + heap[child].h < lastSum)) {
            break;
        }
        heap[i] = heap[child];
        i = child;
    }
    if (heapCount > 0) {
        heap[i] = last;
    }
    return top;
}

int RouteSearch::seed(TrafficCrossing* crossing, float g) {
    return add(-1, crossing, nullptr, g, estimate(crossing));
}

void RouteSearch::resetCosts() {
    reset_pool_costs(net.crossings);
    reset_pool_costs(net.lightCrossings);
}

float RouteSearch::roadCost(const TrafficRoad& road) const {
    float limit = net.roadWeightLimit;
    float ratio = 1.0f;
    if (limit != 0.0f) {
        // The path needs at least one segment. With limit 3, spare value 1 and 100 m the cost is
        // (3 + 4) x 100 x 0.2 = 140; with spare value 3 it is 100.
        float spare = road.path.segments[0].spareValue;
        ratio = spare != 0.0f ? limit / spare : std::numeric_limits<float>::infinity();
    }
    return (ratio + 4.0f) * road.path.totalLength * 0.2f;
}

void RouteSearch::expand(const OpenEntry& entry) {
    TrafficCrossing* x = nodes[entry.node].crossing;
    const TrafficRoad* previous = nullptr;
    for (int i = 0; i < x->armCount; ++i) {
        TrafficRoad* road = x->arms[i].track->road;
        // Neighbouring arms can be tracks of one road, which needs one visit. If the same road
        // returns at a later arm, its equal cost is turned away below.
        bool repeated = i > 0 && road == previous;
        previous = road;
        if (repeated || road->flagIndex > 0) {
            continue;
        }
        TrafficCrossing* y = road->endA == x ? road->endB : road->endA;
        float cost = entry.g + roadCost(*road);
        bool reachesGoal = y == goal.crossing || y == goal.far;
        if (y == goal.crossing) {
            cost += goal.offset;
        } else if (y == goal.far) {
            cost += goal.farOffset;
        }
        // NaN needs its own test, as it would pass the comparison and, once stored, let every
        // later cost through.
        if (std::isnan(cost) || (y->routeCost >= 0.0f && y->routeCost <= cost)) {
            continue;
        }
        y->routeCost = cost;
        // The estimate is taken only for a node that is added.
        if (add(entry.node, y, road, cost, reachesGoal ? 0.0f : estimate(y)) != 0) {
            return;
        }
    }
}

int RouteSearch::run() {
    while (!failed && heapCount > 0) {
        OpenEntry entry = pop();
        TrafficCrossing* x = nodes[entry.node].crossing;
        // The goal is tested when taken out, not when added, so an entry with a smaller sum still
        // gets its turn first.
        if (x == goal.crossing || x == goal.far) {
            endCost = entry.g;
            return entry.node;
        }
        expand(entry);
    }
    return -1;
}
