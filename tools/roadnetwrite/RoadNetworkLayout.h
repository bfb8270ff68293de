#pragma once

#include "tools/roadnetwrite/RoadDescription.h"
#include "tools/roadnetwrite/road_curves.h"

#include <cstdint>
#include <string>
#include <vector>

// The records of a road network file derived from a description.
//
// Road centre lines run from end B's centre (distance 0) to end A's. Tracks
// are lanes beside the centre line, (lane + 0.5) lane widths to the right of
// their driving direction, beginning and ending the crossing size away from
// the crossings' centres along the road; their paths run from the stop point
// back to the entry. A crossing's arms are the track ends at it, ordered by
// their angle round its centre; it has a curved path from each incoming arm
// to each outgoing arm of another road, stored from the to-arm back to the
// from-arm, with the priority of its turn (30 straight on, 20 right, 10 left)
// unless a turn statement sets it. Each track record carries one entry of the
// range index: records in order of the x ranges' low ends, each naming its
// track by pool index.

struct LayoutArm {
    int track;
    int end; // 0: the track starts here; 1: it ends here
    Point3 point;
};

struct LayoutPath {
    int from;
    int to;
    int priority;
    int flag;
    CurveSegment segment;
};

struct LayoutCrossing {
    std::string name;
    int line = 0;
    bool light = false;
    int poolIndex = 0; // among the crossings of its kind
    Point3 centre;
    std::vector<LayoutArm> arms;
    std::vector<LayoutPath> paths;
};

struct LayoutRoad {
    std::string name;
    int line = 0;
    int a = 0; // crossing indices into RoadNetworkLayout::crossings
    int b = 0;
    int flag = 0;
    std::vector<CurveSegment> path;
    std::vector<int> tracks; // in the order of the road's track list
};

struct LayoutTrack {
    int road = 0;
    int direction = 0; // 0 towards end B, 1 towards end A
    int startCrossing = 0;
    int endCrossing = 0;
    Point3 entry;
    Point3 stop;
    Point3 entryTravel; // unit driving directions at both ends
    Point3 stopTravel;
    int endArm = 0;
    std::vector<CurveSegment> path;
    // This record's entry of the range index.
    double rangeLow = 0;
    double rangeHigh = 0;
    int rangeTrack = 0;
};

struct RoadNetworkLayout {
    std::uint32_t networkId = 0;
    std::vector<LayoutCrossing> crossings; // both kinds, in statement order
    std::vector<LayoutRoad> roads;
    std::vector<LayoutTrack> tracks;
    int crossingCount = 0;
    int lightCount = 0;

    // The file's element reference of a crossing, road or track.
    std::uint32_t crossingRef(int crossing) const;
    std::uint32_t roadRef(int road) const;
    std::uint32_t trackRef(int track) const;
};

// Derives the records. 0, or -1 with the first fault (at the line of the
// statement that causes it).
int road_network_layout(const RoadDescription& description, RoadNetworkLayout* layout,
                        DescriptionFault* fault);
