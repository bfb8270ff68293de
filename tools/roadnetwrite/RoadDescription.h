#pragma once

#include "tools/roadnetwrite/road_curves.h"
#include "tools/tool_words.h"

#include <cstdint>
#include <string>
#include <vector>

// A road network as its text description gives it, with the statement line of
// everything so that later faults name it.
//
// The text, one statement a line; "#" starts a comment, words are separated by
// blanks, a point is written "X,Y,Z":
//   network ID             the network id (0 when not given)
//   size METRES            tracks begin and end this far from a crossing's
//                          centre (6 when not given)
//   lane METRES            lane width (3.5 when not given)
//   crossing NAME X Y Z    a crossing with its centre
//   light NAME X Y Z       a light crossing with its centre
//   road NAME A B AB BA [flag K] [via POINT...]
//                          a road from crossing A to crossing B with AB tracks
//                          driving towards B and BA towards A, an optional
//                          signed flag index, and the points it passes
//                          through between A and B (curved segments; "via"
//                          takes the rest of the line)
//   grid PREFIX N M SPACING [tracks AB BA] [light I,J...]
//                          N x M crossings PREFIX_I_J at (I x SPACING, 0,
//                          J x SPACING), light crossings where listed ("light"
//                          takes the rest of the line); roads
//                          PREFIX_I_J_x to PREFIX_(I+1)_J and PREFIX_I_J_z to
//                          PREFIX_I_(J+1), AB and BA tracks each (1 and 1
//                          when not given)
//   alter ROAD [tracks AB BA] [flag K] [via POINT...]
//                          changes a road given before
//   turn CROSSING FROM TO [priority P] [flag K]
//                          sets the priority and flag index of the crossing
//                          paths from road FROM to road TO at the crossing
// Names are single words; crossings and light crossings share one name space,
// roads have their own.

struct CrossingStatement {
    int line = 0;
    std::string name;
    Point3 centre;
    bool light = false;
};

struct RoadStatement {
    int line = 0;
    std::string name;
    std::string a;
    std::string b;
    int towardsB = 1;
    int towardsA = 1;
    int flag = 0;
    std::vector<Point3> via;
};

struct TurnStatement {
    int line = 0;
    std::string crossing;
    std::string from;
    std::string to;
    bool hasPriority = false;
    int priority = 0;
    bool hasFlag = false;
    int flag = 0;
};

struct RoadDescription {
    std::uint32_t networkId = 0;
    double size = 6.0;
    double lane = 3.5;
    std::vector<CrossingStatement> crossings; // both kinds, in statement order
    std::vector<RoadStatement> roads;
    std::vector<TurnStatement> turns;
};

using DescriptionFault = ToolFault;

// Reads the description at path. 0, or -1 with the first fault.
int road_description_read(const std::string& path, RoadDescription* description,
                          DescriptionFault* fault);
