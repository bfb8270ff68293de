/*
 * Turns a finished road network layout into the bytes of the binary file and into a text listing
 * of it. Both functions only read the layout, and both visit crossings in two passes, plain ones
 * first and light ones second, so that the order of records agrees with the pool indices and
 * references the layout hands out. The image is built by appending to one growing byte buffer, so
 * the order of the writer calls is itself the file format.
 */
#include "tools/roadnetwrite/RoadFileImage.h"

#include <cstdio>
#include <cstring>

namespace {

class ImageWriter {
public:
    void u8(int v) { bytes.push_back(std::uint8_t(v)); }
    // Emits the low byte first and drops everything above 16 bits, so 0x1234 becomes 34 12.
    void u16(int v) {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            u8(int((v >> (8 * i)) & 0xff));
        }
    }
    // Narrows to single precision, then copies the bit pattern into an integer so that u32 fixes
    // the byte order whatever the host uses; 1.0 is 0x3F800000 and comes out as 00 00 80 3F.
    void f32(double v) {
        float f = float(v);
        std::uint32_t raw;
        std::memcpy(&raw, &f, 4);
        u32(raw);
    }
    void point(Point3 p) {
        f32(p.x);
        f32(p.y);
        f32(p.z);
    }
    void segment(const CurveSegment& g) {
        point(g.p0);
        point(g.p1);
        point(g.t0);
        point(g.t1);
        f32(g.length);
        f32(g.plainLength);
        u8(g.curved ? 1 : 0);
    }
    void path(const std::vector<CurveSegment>& segments) {
        u32(std::uint32_t(segments.size()));
        for (const CurveSegment& g : segments) {
            segment(g);
        }
    }
    std::vector<std::uint8_t> bytes;
};

void write_crossing(ImageWriter& w, const RoadNetworkLayout& layout, const LayoutCrossing& c) {
    w.u32(std::uint32_t(c.arms.size()));
    for (const LayoutArm& arm : c.arms) {
        w.u32(layout.trackRef(arm.track));
        w.u8(arm.end);
    }
    w.u32(std::uint32_t(c.paths.size()));
    // The arm indices fit in one byte because the layout rejects a crossing with more than 255
    // arms.
    for (const LayoutPath& p : c.paths) {
        w.u8(p.from);
        w.u8(p.to);
        w.u16(p.priority);
        w.u32(std::uint32_t(p.flag));
        w.segment(p.segment);
    }
    w.point(c.centre);
    w.u32(0);
}

} // namespace

std::vector<std::uint8_t> road_network_image(const RoadNetworkLayout& layout) {
    ImageWriter w;
    w.u32(layout.networkId);
    w.u32(std::uint32_t(layout.crossingCount));
    w.u32(std::uint32_t(layout.lightCount));
    w.u32(std::uint32_t(layout.roads.size()));
    w.u32(std::uint32_t(layout.tracks.size()));
    // Statement order may mix the two kinds, but references number all plain crossings before the
    // light ones, so the records have to be grouped the same way.
    for (bool light : {false, true}) {
        for (const LayoutCrossing& c : layout.crossings) {
            if (c.light == light) {
                write_crossing(w, layout, c);
            }
        }
    }
    for (const LayoutRoad& r : layout.roads) {
        // Reference 0 stands for no track, since real references start at 1. Otherwise this is the
        // head of the road's track list, which the track records below continue through their next
        // reference.
        w.u32(r.tracks.empty() ? 0 : layout.trackRef(r.tracks.front()));
        w.u32(layout.crossingRef(r.a));
        w.u32(layout.crossingRef(r.b));
        w.point(layout.crossings[r.a].centre);
        w.point(layout.crossings[r.b].centre);
        w.u32(std::uint32_t(r.flag));
        w.path(r.path);
    }
    for (int t = 0; t < int(layout.tracks.size()); ++t) {
        const LayoutTrack& track = layout.tracks[t];
        const std::vector<int>& list = layout.roads[track.road].tracks;
        // Finds the track that follows t in its road's list. The last track matches nothing in the
        // loop and keeps 0, which ends the chain: a list 4, 5, 6 gives 4 -> 5, 5 -> 6 and 6 -> 0.
        std::uint32_t next = 0;
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i] == t) {
                next = layout.trackRef(list[i + 1]);
            }
        }
        w.u32(layout.roadRef(track.road));
        w.u32(next);
        w.u8(track.direction);
        w.point(track.entry);
        w.point(track.stop);
        w.u32(0);
        w.u32(std::uint32_t(track.endArm));
        w.path(track.path);
        // These three values are the t-th entry of the sorted range index and usually describe
        // another track than t. The track is named by its index from 0, not by a reference.
        w.f32(track.rangeLow);
        w.f32(track.rangeHigh);
        w.u32(std::uint32_t(track.rangeTrack));
    }
    return w.bytes;
}

std::string road_network_listing(const RoadNetworkLayout& layout) {
    std::string text;
    char line[512];
    for (bool light : {false, true}) {
        for (const LayoutCrossing& c : layout.crossings) {
            if (c.light != light) {
                continue;
            }
            // The digit before the semicolon tells the kinds apart, and the index after the comma
            // is the position within that kind, so a crossing and a light crossing can both have
            // index 0.
            std::snprintf(line, sizeof(line), "%s %s %d;%u,%d\n", light ? "light" : "crossing",
                          c.name.c_str(), light ? 3 : 2, layout.networkId, c.poolIndex);
            text += line;
            if (!light) {
                continue;
            }
            for (std::size_t i = 0; i < c.arms.size(); ++i) {
                const LayoutArm& arm = c.arms[i];
                std::snprintf(line, sizeof(line), "arm %s %zu %d %.2f %.2f %.2f\n", c.name.c_str(),
                              i, arm.end, arm.point.x, arm.point.y, arm.point.z);
                text += line;
            }
        }
    }
    for (std::size_t r = 0; r < layout.roads.size(); ++r) {
        std::snprintf(line, sizeof(line), "road %s 1;%u,%zu\n", layout.roads[r].name.c_str(),
                      layout.networkId, r);
        text += line;
    }
    return text;
}
