#pragma once

#include "tools/roadnetwrite/RoadNetworkLayout.h"

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the road network file: the header (network id and the counts
// of crossings, light crossings, roads and tracks, u32 each), then the
// records of each kind in pool order, every number little-endian, floats in
// single precision, segments in 57 bytes, no padding.
std::vector<std::uint8_t> road_network_image(const RoadNetworkLayout& layout);

// The listing of --list: a line "crossing NAME 2;ID,INDEX" or "light NAME
// 3;ID,INDEX" per crossing in pool order, each light crossing followed by a
// line "arm NAME INDEX END X Y Z" per arm (its end byte and its point), then
// a line "road NAME 1;ID,INDEX" per road.
std::string road_network_listing(const RoadNetworkLayout& layout);
