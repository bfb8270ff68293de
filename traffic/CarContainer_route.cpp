#include "traffic/CarContainer.h"
#include "traffic/RouteSearch.h"

#include <cmath>

namespace {

// The road at one of crossing's arms onto whose centre line p projects with
// the smallest lateral offset (the first on ties; an arm whose road is the
// previous arm's is skipped), with the projected distance; null when none
// accepts the point or the road found has a positive flag index.
TrafficRoad* road_at(const TrafficCrossing& crossing, const Vector3& p, float* distance) {
    TrafficRoad* best = nullptr;
    float bestLateral = 0.0f;
    const TrafficRoad* previous = nullptr;
    for (int i = 0; i < crossing.armCount; ++i) {
        TrafficRoad* road = crossing.arms[i].track->road;
        bool repeated = i > 0 && road == previous;
        previous = road;
        float s;
        float lateral;
        if (repeated || !road->path.project(p.x, p.z, &s, &lateral)) {
            continue;
        }
        if (best == nullptr || std::fabs(lateral) < bestLateral) {
            best = road;
            bestLateral = std::fabs(lateral);
            *distance = s;
        }
    }
    if (best != nullptr && best->flagIndex > 0) {
        return nullptr;
    }
    return best;
}

TrafficCrossing* other_end(const TrafficRoad& road, const TrafficCrossing* end) {
    return road.endA == end ? road.endB : road.endA;
}

// The distance along road from the point at distance s of its centre line
// (which runs from end B to end A) to its end at crossing.
float distance_to(const TrafficRoad& road, const TrafficCrossing* crossing, float s) {
    return road.endA == crossing ? road.path.totalLength - s : s;
}

// The end point of road's centre line that lies at crossing.
Vector3 point_at(const TrafficRoad& road, const TrafficCrossing* crossing) {
    return road.endA == crossing ? road.path.endPoint : road.path.startPoint;
}

// A route of one whole road, or null when it cannot be allocated.
TrafficPath* whole_road(const TrafficRoad& road, bool reversed) {
    auto* route = new TrafficPath;
    if (route != nullptr && route->append(road.path, reversed) != 0) {
        delete route;
        return nullptr;
    }
    return route;
}

// A request's ends as the planner places them.
struct RouteEnds {
    Vector3 s;
    Vector3 g;
    bool startLine; // the route ends with a line to s (start on the crossing)
    bool goalLine;  // the route begins with a line from the goal crossing
    TrafficCrossing* cs;
    TrafficRoad* rs; // start road, or null
    TrafficRoad* rg; // goal road, or null
    RouteGoal goal;
};

// The route from goal node k back to its seed: the goal road or a line from
// the goal crossing, every node's road, then the start road or a line to s
// (a line from g to s when nothing else was added). Roads are appended whole,
// each oriented so that the route runs from the goal to the start. Null when
// the path cannot grow.
TrafficPath* build_route(const RouteEnds& e, const RouteSearch& search, int k) {
    auto* route = new TrafficPath;
    if (route == nullptr) {
        return nullptr;
    }
    int failed = 0;
    TrafficCrossing* cg = e.goal.crossing;
    const RouteSearch::Node& goalNode = search.node(k);
    const TrafficRoad* lastRoad = nullptr;
    if (e.goalLine) {
        if (goalNode.parent >= 0) {
            failed |= route->addLine(cg->centre, point_at(*goalNode.road, cg), 1.0f);
        } else if (e.rs != nullptr) {
            failed |= route->addLine(cg->centre, point_at(*e.rs, cg), 1.0f);
        }
    } else if (e.rg != nullptr) {
        failed |= route->append(e.rg->path, e.rg->endA != goalNode.crossing);
        lastRoad = e.rg;
    }
    int i = k;
    while (search.node(i).parent >= 0) {
        const RouteSearch::Node& n = search.node(i);
        const TrafficCrossing* parent = search.node(n.parent).crossing;
        failed |= route->append(n.road->path, n.road->endA != parent);
        lastRoad = n.road;
        i = n.parent;
    }
    const TrafficCrossing* seed = search.node(i).crossing;
    if (e.startLine && lastRoad != nullptr) {
        failed |= route->addLine(point_at(*lastRoad, e.cs), e.s, 1.0f);
    } else if (e.rs != nullptr) {
        failed |= route->append(e.rs->path, e.rs->endA == seed);
    }
    if (route->count == 0) {
        failed |= route->addLine(e.g, e.s, 1.0f);
    }
    if (failed != 0) {
        delete route;
        return nullptr;
    }
    return route;
}

} // namespace

TrafficPath* CarContainer::route(const Vector3& s, const Vector3& g, int onStartCrossing,
                                 int onGoalCrossing) {
    RouteEnds e{};
    e.s = s;
    e.g = g;
    e.startLine = onStartCrossing != 0;
    e.goalLine = onGoalCrossing != 0;

    TrafficCrossing* cg = findNearestCrossing(g, 0.0f);
    e.cs = findNearestCrossing(s, 0.0f);
    if (cg == nullptr || e.cs == nullptr) {
        return nullptr;
    }
    RouteGoal& goal = e.goal;
    goal = RouteGoal{cg, cg, 0.0f, 0.0f, false};
    float sg = 0.0f;
    if (!e.goalLine) {
        e.rg = road_at(*cg, g, &sg);
    }
    if (e.rg != nullptr) {
        goal.far = other_end(*e.rg, cg);
        goal.offset = distance_to(*e.rg, cg, sg);
        goal.farOffset = distance_to(*e.rg, goal.far, sg);
        goal.onRoad = true;
    }
    float ss = 0.0f;
    if (!e.startLine) {
        e.rs = road_at(*e.cs, s, &ss);
    }

    if (e.rs != nullptr && e.rs == e.rg) {
        return whole_road(*e.rs, sg > ss);
    }
    if (e.rs == nullptr && e.rg != nullptr) {
        if (e.cs == cg) {
            return whole_road(*e.rg, e.rg->endA != cg);
        }
        if (e.cs == goal.far) {
            return whole_road(*e.rg, e.rg->endA != goal.far);
        }
    }

    RouteSearch search(*this, goal);
    if (e.rs != nullptr) {
        TrafficCrossing* cs2 = other_end(*e.rs, e.cs);
        search.seed(e.cs, distance_to(*e.rs, e.cs, ss));
        search.seed(cs2, distance_to(*e.rs, cs2, ss));
    } else {
        search.seed(e.cs, 0.0f);
    }
    search.resetCosts();
    int k = search.run();
    if (k < 0) {
        return nullptr;
    }
    return build_route(e, search, k);
}

Vector3 CarContainer::startDirection(const Vector3& s, const Vector3& g) {
    TrafficPath* path = route(s, g, 1, 1);
    if (path == nullptr) {
        return Vector3{0.0f, 0.0f, 0.0f};
    }
    Vector3 direction = path->directionAt(path->totalLength);
    delete path;
    return direction;
}
