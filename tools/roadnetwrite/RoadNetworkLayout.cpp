/*
 * Derives every record of a road network from its description. Crossings are registered first,
 * then each road adds its centre line and its tracks, then each crossing gathers the track ends
 * that touch it as arms and joins them with paths, and turn statements finally adjust those paths.
 * Records point at each other by index into the layout's vectors, so later steps rely on earlier
 * ones having filled them. The first fault stops the work and leaves the layout partly filled.
 */
#include "tools/roadnetwrite/RoadNetworkLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

// References number all elements in one sequence from 1: crossings, light crossings, roads,
// tracks. With 2 crossings, 1 light crossing and 3 roads, the crossings are 1 and 2, the light
// crossing 3, the roads 4 to 6 and the tracks start at 7. The numbers are only final once all
// crossings and roads have been added.
std::uint32_t RoadNetworkLayout::crossingRef(int crossing) const {
    const LayoutCrossing& c = crossings[crossing];
    return std::uint32_t(c.light ? crossingCount + 1 + c.poolIndex : 1 + c.poolIndex);
}

std::uint32_t RoadNetworkLayout::roadRef(int road) const {
    return std::uint32_t(crossingCount + lightCount + 1 + road);
}

std::uint32_t RoadNetworkLayout::trackRef(int track) const {
    return std::uint32_t(crossingCount + lightCount + int(roads.size()) + 1 + track);
}

namespace {

constexpr int kMaxArms = 255;

// Holds the state of one derivation: the description by reference, the layout being filled, and
// maps from names to indices. The description must outlive the object.
class Layouter {
public:
    Layouter(const RoadDescription& d, RoadNetworkLayout* out) : d(d), out(out) {}
    bool run();
    DescriptionFault fault;

private:
    bool fail(int line, const std::string& message) {
        fault.line = line;
        fault.message = message;
        return false;
    }
    bool road(const RoadStatement& r);
    void lane(int roadIndex, const RoadStatement& r, int direction, int laneIndex);
    bool arms(int crossing);
    void paths(int crossing);
    bool turn(const TurnStatement& t);
    void rangeIndex();

    const RoadDescription& d;
    RoadNetworkLayout* out;
    std::map<std::string, int> crossingIndex;
    std::map<std::string, int> roadIndex;
};

bool Layouter::road(const RoadStatement& r) {
    LayoutRoad road;
    road.name = r.name;
    road.line = r.line;
    // at() throws on a name that is not registered, so both crossings must be among the
    // description's crossings.
    road.a = crossingIndex.at(r.a);
    road.b = crossingIndex.at(r.b);
    road.flag = r.flag;
    Point3 pa = out->crossings[road.a].centre;
    Point3 pb = out->crossings[road.b].centre;
    // Each track loses the crossing size at both ends, so with size 6 the centres must be more
    // than 12 apart in a straight line, whatever the via points are.
    if (length(pb - pa) <= 2 * d.size) {
        return fail(r.line, "road \"" + r.name + "\" is too short for the crossing size");
    }
    // The centre line is stored from B to A, so the via points, given from A to B, go in
    // backwards.
    std::vector<Point3> points{pb};
    points.insert(points.end(), r.via.rbegin(), r.via.rend());
    points.push_back(pa);
    // Only neighbouring points are compared. A road may return to a point after passing another
    // one.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (length(points[i + 1] - points[i]) == 0) {
            return fail(r.line, "road \"" + r.name + "\" passes a point twice");
        }
    }
    road.path = curve_through(points);
    // The road must be in the layout before its lanes are made, because lane() looks it up by
    // index and appends to its track list. Tracks towards B come first in that list.
    int index = int(out->roads.size());
    out->roads.push_back(road);
    for (int l = 0; l < r.towardsB; ++l) {
        lane(index, r, 0, l);
    }
    for (int l = 0; l < r.towardsA; ++l) {
        lane(index, r, 1, l);
    }
    return true;
}

void Layouter::lane(int roadIndex, const RoadStatement& r, int direction, int laneIndex) {
    LayoutRoad& road = out->roads[roadIndex];
    // The points in driving order, which lets the rest of the method treat both directions alike.
    std::vector<Point3> travel{out->crossings[road.a].centre};
    travel.insert(travel.end(), r.via.begin(), r.via.end());
    travel.push_back(out->crossings[road.b].centre);
    if (direction == 1) {
        std::reverse(travel.begin(), travel.end());
    }
    // With 3.5 wide lanes the offsets are 1.75, 5.25 and so on. Since the side is taken from the
    // driving direction, the two directions end up on opposite sides of the centre line.
    double offset = (laneIndex + 0.5) * d.lane;
    std::vector<Point3> points;
    for (std::size_t i = 0; i < travel.size(); ++i) {
        points.push_back(travel[i] + right_of(curve_direction(travel, i)) * offset);
    }
    // Pulls the ends in along the centre line's own direction, leaving the sideways offset as it
    // was.
    points.front() = points.front() + curve_direction(travel, 0) * d.size;
    points.back() = points.back() - curve_direction(travel, travel.size() - 1) * d.size;

    LayoutTrack t;
    t.road = roadIndex;
    t.direction = direction;
    t.startCrossing = direction == 0 ? road.a : road.b;
    t.endCrossing = direction == 0 ? road.b : road.a;
    t.entry = points.front();
    t.stop = points.back();
    // Taken before the reversal below, so these point the way traffic drives while the stored path
    // runs from stop to entry.
    t.entryTravel = curve_direction(points, 0);
    t.stopTravel = curve_direction(points, points.size() - 1);
    std::reverse(points.begin(), points.end());
    t.path = curve_through(points);
    road.tracks.push_back(int(out->tracks.size()));
    out->tracks.push_back(t);
}

bool Layouter::arms(int crossing) {
    LayoutCrossing& c = out->crossings[crossing];
    for (int t = 0; t < int(out->tracks.size()); ++t) {
        const LayoutTrack& track = out->tracks[t];
        if (track.startCrossing == crossing) {
            c.arms.push_back(LayoutArm{t, 0, track.entry});
        }
        if (track.endCrossing == crossing) {
            c.arms.push_back(LayoutArm{t, 1, track.stop});
        }
    }
    if (c.arms.size() > kMaxArms) {
        return fail(c.line, "crossing \"" + c.name + "\" has more than 255 arms");
    }
    // The angle in the x-z plane, from -pi to pi: an arm towards +x has 0, one towards +z has
    // pi/2. Height plays no part, and the stable sort keeps arms of equal angle in track order.
    auto angle = [&](const LayoutArm& arm) {
        return std::atan2(arm.point.z - c.centre.z, arm.point.x - c.centre.x);
    };
    std::stable_sort(c.arms.begin(), c.arms.end(),
                     [&](const LayoutArm& x, const LayoutArm& y) { return angle(x) < angle(y); });
    // Has to follow the sort, as it stores the arm's final position. Only the arm where a track
    // ends is recorded in the track.
    for (int i = 0; i < int(c.arms.size()); ++i) {
        if (c.arms[i].end == 1) {
            out->tracks[c.arms[i].track].endArm = i;
        }
    }
    return true;
}

// The priority of a turn from driving direction in to out, seen from above.
int turn_priority(Point3 in, Point3 out) {
    Point3 a = unit(Point3{in.x, 0, in.z});
    Point3 b = unit(Point3{out.x, 0, out.z});
    // Within 30 degrees of the incoming direction counts as straight on; slopes are already
    // flattened out.
    if (dot(a, b) > std::cos(M_PI / 6)) {
        return 30;
    }
    // The sign tells whether the way out lies to the right of the way in. Driving in along (1,0,0)
    // and out along (0,0,1) gives 0 * 0 - 1 * 1 = -1, a right turn with 20. A zero result, as for
    // exactly opposite directions, gives 10.
    return a.z * b.x - a.x * b.z < 0 ? 20 : 10;
}

void Layouter::paths(int crossing) {
    LayoutCrossing& c = out->crossings[crossing];
    for (int i = 0; i < int(c.arms.size()); ++i) {
        for (int j = 0; j < int(c.arms.size()); ++j) {
            const LayoutTrack& in = out->tracks[c.arms[i].track];
            const LayoutTrack& to = out->tracks[c.arms[j].track];
            // Keeps pairs that go from a track ending here to a track starting here, and leaves
            // out turning back into the same road.
            if (c.arms[i].end != 1 || c.arms[j].end != 0 || in.road == to.road) {
                continue;
            }
            // The tangents are as long as the gap between the two ends, and negative because the
            // curve is stored against the driving direction. From a stop at (-6,0,1.75) to an
            // entry at (-1.75,0,6) the gap is about 6.01.
            double k = length(in.stop - to.entry);
            CurveSegment g =
                curved_segment(to.entry, to.entryTravel * -k, in.stop, in.stopTravel * -k);
            c.paths.push_back(LayoutPath{i, j, turn_priority(in.stopTravel, to.entryTravel), 0, g});
        }
    }
}

bool Layouter::turn(const TurnStatement& t) {
    auto crossing = crossingIndex.find(t.crossing);
    if (crossing == crossingIndex.end()) {
        return fail(t.line, "unknown crossing \"" + t.crossing + "\"");
    }
    for (const std::string* name : {&t.from, &t.to}) {
        if (roadIndex.count(*name) == 0) {
            return fail(t.line, "unknown road \"" + *name + "\"");
        }
    }
    int from = roadIndex[t.from];
    int to = roadIndex[t.to];
    LayoutCrossing& c = out->crossings[crossing->second];
    bool found = false;
    // Roads with several tracks have several paths between them, such as 4 for two tracks in and
    // two out, and the statement applies to all of them. Values it does not give stay as they are,
    // so several statements for one turn add up.
    for (LayoutPath& p : c.paths) {
        if (out->tracks[c.arms[p.from].track].road == from &&
            out->tracks[c.arms[p.to].track].road == to) {
            if (t.hasPriority) {
                p.priority = t.priority;
            }
            if (t.hasFlag) {
                p.flag = t.flag;
            }
            found = true;
        }
    }
    // Also reached when both roads exist but do not meet here, when no track drives the wanted
    // way, or when both names are the same road.
    if (!found) {
        return fail(t.line, "no crossing path from \"" + t.from + "\" to \"" + t.to + "\" at \"" +
                                t.crossing + "\"");
    }
    return true;
}

void Layouter::rangeIndex() {
    std::vector<double> low(out->tracks.size());
    std::vector<double> high(out->tracks.size());
    for (std::size_t t = 0; t < out->tracks.size(); ++t) {
        x_range(out->tracks[t].path, &low[t], &high[t]);
    }
    std::vector<int> order(out->tracks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return low[a] < low[b]; });
    // Record r receives the range of the r-th track in sorted order, not its own. Low ends 5, -2
    // and 1 give the order 1, 2, 0, so record 0 holds the range from -2 and names track 1.
    for (std::size_t r = 0; r < order.size(); ++r) {
        LayoutTrack& record = out->tracks[r];
        record.rangeLow = low[order[r]];
        record.rangeHigh = high[order[r]];
        record.rangeTrack = order[r];
    }
}

bool Layouter::run() {
    out->networkId = d.networkId;
    for (const CrossingStatement& s : d.crossings) {
        LayoutCrossing c;
        c.name = s.name;
        c.line = s.line;
        c.light = s.light;
        c.centre = s.centre;
        // Each kind counts separately, and the counter's old value becomes the index. The layout
        // must come in empty with both counts at 0.
        c.poolIndex = s.light ? out->lightCount++ : out->crossingCount++;
        crossingIndex[s.name] = int(out->crossings.size());
        out->crossings.push_back(c);
    }
    for (const RoadStatement& r : d.roads) {
        // Valid because road() appends exactly one road at this index when it succeeds.
        roadIndex[r.name] = int(out->roads.size());
        if (!road(r)) {
            return false;
        }
    }
    // Needs the tracks of all roads, since any of them may touch this crossing. Paths refer to
    // arms by position, so they are made after arms() has sorted them.
    for (int c = 0; c < int(out->crossings.size()); ++c) {
        if (!arms(c)) {
            return false;
        }
        paths(c);
    }
    for (const TurnStatement& t : d.turns) {
        if (!turn(t)) {
            return false;
        }
    }
    rangeIndex();
    return true;
}

} // namespace

int road_network_layout(const RoadDescription& description, RoadNetworkLayout* layout,
                        DescriptionFault* fault) {
    Layouter layouter(description, layout);
    if (!layouter.run()) {
        *fault = layouter.fault;
        return -1;
    }
    return 0;
}
