// Road network files through the traffic manager's loader, as the ground loads
// the file its creation text names, then its setup, the nearest-crossing
// query and route requests between the points the bytes left over name, and
// a few seconds of frames with every road refreshed as its road object would,
// so a network that loads is also walked and its elements run.

#include "traffic/CarContainer.h"

#include "platform/sys_byteorder.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// A finite point from 12 bytes (0 for a coordinate that is not finite).
Vector3 point_from(const uint8_t* bytes) {
    float v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = sys_read_f32le(bytes + 4 * i);
        if (!std::isfinite(v[i])) {
            v[i] = 0.0f;
        }
    }
    return Vector3{v[0], v[1], v[2]};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) {
        return 0;
    }
    CarContainer container;
    if (container.loadNetwork(data, int(size)) != 1) {
        return 0;
    }
    container.setup(0.0f);
    // The last 24 bytes name a start and a goal.
    Vector3 s{0, 0, 0};
    Vector3 g{50, 0, 50};
    if (size >= 44) {
        s = point_from(data + size - 24);
        g = point_from(data + size - 12);
    }
    container.findNearestCrossing(s, 10.0f);
    for (int on = 0; on < 4; ++on) {
        TrafficPath* route = container.route(s, g, on & 1, on >> 1);
        if (route != nullptr) {
            route->pointAt(route->totalLength * 0.5f);
            float distance;
            float lateral;
            route->project(s.x, s.z, &distance, &lateral);
            route->heightAt(g.x, g.z, &distance, &lateral);
            delete route;
        }
    }
    container.startDirection(s, g);
    // 20 s of frames: tracks switch on, crossings claim and cool down, light
    // crossings change their lamps; after 15 s the roads are no longer
    // refreshed, so everything switches off again.
    for (int frame = 1; frame <= 200; ++frame) {
        if (frame <= 150) {
            for (int r = 0; r < container.roads.size(); ++r) {
                container.roads.at(r)->refresh();
            }
        }
        container.update(float(frame) * 0.1f);
    }
    return 0;
}
