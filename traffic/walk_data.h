#pragma once

#include <cstdint>

// Walk network texts and the data they encode. A text is 8 letters (a u32,
// not used) and then one byte per pair of letters 'A' to 'P', each a nibble,
// the high one first; a dangling last letter is skipped. The data, all
// little-endian: origin x, origin z, plane a, b, c (f32), the edge count n
// (u32), n edges of x1, z1, x2, z2 (f32, local) and a neighbour key (i32, -1
// for a wall), the neighbour count m (u32) and m network keys (i32).

// The most bytes a text may decode to.
constexpr int TRAFFIC_WALK_DATA_SIZE = 10000;
constexpr int TRAFFIC_WALK_EDGE_SIZE = 20;

// Decodes text into out (room for capacity bytes). The number of bytes; -1
// when the text holds a character other than 'A' to 'P' or decodes to more
// than capacity.
int traffic_walk_decode(const char* text, uint8_t* out, int capacity);

// The fields of walk data, with its edge and key arrays inside the bytes.
struct WalkData {
    float originX = 0.0f;
    float originZ = 0.0f;
    float planeA = 0.0f;
    float planeB = 0.0f;
    float planeC = 0.0f;
    uint32_t edgeCount = 0;
    const uint8_t* edges = nullptr; // edgeCount x TRAFFIC_WALK_EDGE_SIZE bytes
    uint32_t neighbourCount = 0;
    const uint8_t* neighbours = nullptr; // neighbourCount x 4 bytes
};

// Reads walk data of length bytes into out. 0; -1 when the bytes are fewer
// than the fixed fields and the counts call for, or a number is not finite
// (nothing of out is then meaningful).
int traffic_walk_read(const uint8_t* bytes, int length, WalkData* out);

float traffic_walk_f32(const uint8_t* at);
int32_t traffic_walk_i32(const uint8_t* at);
