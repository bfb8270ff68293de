#pragma once

#include "tools/walkwrite/WalkDescription.h"

#include <string>

// The longest params word a walk object's package line carries.
constexpr int WALK_PARAMS_WORD = 2048;

// The "key;text" line of a network (no line end): its walk data in local
// coordinates, the corners ordered so that the polygon's area is positive,
// encoded as letter pairs after eight letters of an unused 0. 0, or -1 with
// the fault (a polygon of fewer than three corners or without area, an
// edge too short to keep, a line longer than WALK_PARAMS_WORD).
int walk_network_line(const WalkNetworkStatement& network, std::string* line, WalkFault* fault);
