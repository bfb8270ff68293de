/*
 * Encodes one parsed walk network as a single line of text. Corners become edges in local
 * coordinates, the edges are turned to give a positive area, and header, edges and keys are packed
 * into bytes that are then written as letters. The field order and widths are the format, so a
 * change here needs the same change in whatever reads the line. The result is stored only after
 * the last check, leaving *line untouched on a fault.
 */
#include "tools/walkwrite/WalkText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Edges shorter than this are dropped by the reader: refused here instead.
constexpr float kShortestEdge = 0.0001f;

struct Edge {
    float x1, z1, x2, z2;
    std::int32_t door;
};

void put_u32(std::vector<std::uint8_t>* bytes, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        // Low byte first on any host: 0x12345678 goes out as 78 56 34 12.
        bytes->push_back(std::uint8_t(v >> (8 * i)));
    }
}

void put_f32(std::vector<std::uint8_t>* bytes, float f) {
    std::uint32_t raw;
    std::memcpy(&raw, &f, 4);
    put_u32(bytes, raw);
}

bool refuse(WalkFault* fault, int line, const std::string& message) {
    fault->line = line;
    fault->message = message;
    return false;
}

} // namespace

int walk_network_line(const WalkNetworkStatement& network, std::string* line, WalkFault* fault) {
    std::string name = "network " + std::to_string(network.key);
    std::size_t n = network.corners.size();
    if (n < 3) {
        refuse(fault, network.line, name + " needs at least 3 corners");
        return -1;
    }
    std::vector<Edge> edges;
    float area = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const WalkCorner& a = network.corners[i];
        // The index wraps, so the last corner is joined to the first: with 4 corners, edge 3 runs
        // from corner 3 to corner 0.
        const WalkCorner& b = network.corners[(i + 1) % n];
        // The origin is subtracted in double, before narrowing. Near 1000000 a float moves in
        // steps of 0.0625, so x 1000000.03 with origin 1000000 gives 0.03 here but would give 0 if
        // narrowed first.
        Edge e{float(a.x - network.originX), float(a.z - network.originZ),
               float(b.x - network.originX), float(b.z - network.originZ), a.door};
        // Measured on the narrowed values, as those are what is written. The fault names the line
        // of the edge's second corner, which for the closing edge is the first corner.
        if (std::hypot(e.x2 - e.x1, e.z2 - e.z1) < kShortestEdge) {
            refuse(fault, b.line, "corner repeats the corner before it");
            return -1;
        }
        // Each edge adds the signed area between it and the x axis. The square (0,0), (1,0),
        // (1,1), (0,1) sums to 1, and the same corners in reverse order to -1.
        area += (e.z1 + e.z2) * (e.x1 - e.x2) / 2.0f;
        edges.push_back(e);
    }
    if (std::fabs(area) < 1e-6f) {
        refuse(fault, network.line, name + " has no area");
        return -1;
    }
    if (area < 0.0f) {
        // Both steps are needed for each edge to end where the next begins. Turning edges instead
        // of corners keeps every door on its own side, since a corner's door belongs to the edge
        // that starts there.
        std::reverse(edges.begin(), edges.end());
        for (Edge& e : edges) {
            std::swap(e.x1, e.x2);
            std::swap(e.z1, e.z2);
        }
    }
    // The network's own key leads, and later repeats of a key are dropped with the order kept: key
    // 5 with neighbours 7, 5, 7 gives 5, 7.
    std::vector<std::int32_t> keys = {network.key};
    for (std::int32_t k : network.neighbours) {
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
            keys.push_back(k);
        }
    }
    std::vector<std::uint8_t> bytes;
    put_f32(&bytes, float(network.originX));
    put_f32(&bytes, float(network.originZ));
    for (double p : network.plane) {
        put_f32(&bytes, float(p));
    }
    put_u32(&bytes, std::uint32_t(edges.size()));
    for (const Edge& e : edges) {
        put_f32(&bytes, e.x1);
        put_f32(&bytes, e.z1);
        put_f32(&bytes, e.x2);
        put_f32(&bytes, e.z2);
        // A wall's -1 is written as 0xffffffff.
        put_u32(&bytes, std::uint32_t(e.door));
    }
    put_u32(&bytes, std::uint32_t(keys.size()));
    for (std::int32_t k : keys) {
        put_u32(&bytes, std::uint32_t(k));
    }
    std::string text = std::to_string(network.key) + ";AAAAAAAA";
    for (std::uint8_t byte : bytes) {
        // High half first, with A for 0 up to P for 15: the byte 0x3f becomes "DP".
        text += char('A' + (byte >> 4));
        text += char('A' + (byte & 0xf));
    }
    // Each edge costs 40 characters and each key 8. A triangle with key 7 and no neighbours takes
    // 194, and such a network reaches the limit after 49 edges.
    if (text.size() > std::size_t(WALK_PARAMS_WORD)) {
        refuse(fault, network.line,
               name + " is too large: " + std::to_string(text.size()) + " characters, at most " +
                   std::to_string(WALK_PARAMS_WORD));
        return -1;
    }
    *line = std::move(text);
    return 0;
}
