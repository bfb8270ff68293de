#pragma once

#include "tools/tool_words.h"

#include <cstdint>
#include <string>
#include <vector>

// Walk networks as their text description gives them. One statement a line;
// "#" starts a comment, words are separated by blanks:
//   network KEY            starts the network of KEY (a 32-bit integer)
//   origin X Z             its origin in world coordinates (0 0 when not given)
//   plane A B C            its height plane: height = A x + B z + C over local
//                          x and z (0 0 0 when not given)
//   corner X Z [door KEY]  the next corner of its polygon, in world
//                          coordinates; the edge from it to the next corner
//                          (the last to the first) is a wall, or with "door"
//                          a doorway into the network of KEY
//   neighbours KEY...      networks whose pedestrians and walls its
//                          pedestrians take into account; the network's own
//                          key always comes first
// The corners may run either way round.

struct WalkCorner {
    int line = 0;
    double x = 0.0;
    double z = 0.0;
    std::int32_t door = -1; // the key behind the edge that starts here; -1: a wall
};

struct WalkNetworkStatement {
    int line = 0;
    std::int32_t key = 0;
    double originX = 0.0;
    double originZ = 0.0;
    double plane[3] = {};
    std::vector<WalkCorner> corners;
    std::vector<std::int32_t> neighbours;
};

using WalkFault = ToolFault;

// Reads the description at path. 0, or -1 with the first fault.
int walk_description_read(const std::string& path, std::vector<WalkNetworkStatement>* networks,
                          WalkFault* fault);
