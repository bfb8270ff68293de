/*
 * Turns the bytes of a road network file into linked crossings, light crossings, roads and tracks
 * in the container's pools. The old network is dropped first, then the header's counts size the
 * pools, and all elements are made before a record is read, so a record can refer to one that
 * comes later in the file. Records then fill the elements in pool order, and a last check walks
 * the finished track lists. Any failure travels up as false to loadNetwork, which clears the
 * half-built network.
 */
#include "traffic/CarContainer.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_memory.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Bytes that every record takes at least: a crossing's arm and path counts,
// centre and extra value; roads and tracks take more.
constexpr std::uint64_t kSmallestRecord = 24;
// Four vectors of 12 bytes, two floats and the curved byte: 48 + 8 + 1.
constexpr std::int64_t kSegmentBytes = 57;
// A track reference of 4 bytes and the end byte.
constexpr std::int64_t kArmBytes = 5;
// Two arm bytes, a 2-byte priority and a 4-byte flag index.
constexpr std::int64_t kCrossingPathHead = 8;

// One pass over the bytes of a road network file. Every read checks what is
// left first, so the reader never looks past the end; the first fault stops
// it and the caller refuses the whole file.
class NetworkReader {
public:
    NetworkReader(CarContainer& container, const unsigned char* bytes, std::int64_t length)
        : net(container), bytes(bytes), length(length) {}

    // Good for one call on a container that has just been reset; after false, the container holds
    // partly filled elements that the caller has to clear.
    bool read();

private:
    std::int64_t left() const { return length - at; }

    bool u8(std::uint8_t* value) {
        if (left() < 1) {
            return false;
        }
        *value = bytes[at++];
        return true;
    }

    bool u16(std::uint16_t* value) {
        if (left() < 2) {
            return false;
        }
        *value = std::uint16_t(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return true;
    }

    bool u32(std::uint32_t* value) {
        if (left() < 4) {
            return false;
        }
        *value = sys_read_u32le(bytes + at);
        at += 4;
        return true;
    }

    bool i32(int* value) {
        std::uint32_t raw;
        if (!u32(&raw)) {
            return false;
        }
        *value = int(raw);
        return true;
    }

    bool f32(float* value) {
        if (left() < 4) {
            return false;
        }
        *value = sys_read_f32le(bytes + at);
        at += 4;
        // Infinity and NaN are refused here, so no later comparison or sum over the loaded values
        // starts from one.
        return std::isfinite(*value);
    }

    bool vec3(Vector3* v) { return f32(&v->x) && f32(&v->y) && f32(&v->z); }

    // An element reference: 0 (only when allowed) or one of the declared
    // elements of the wanted kind.
    bool crossingRef(TrafficCrossing** out);
    bool roadRef(TrafficRoad** out);
    bool trackRef(TrafficTrack** out, bool zeroAllowed);

    bool segment(TrafficSegment* g);
    bool path(TrafficPath* p);
    bool crossing(TrafficCrossing* c);
    bool road(TrafficRoad* r);
    bool track(TrafficTrack* t);
    bool trackListsEnd();

    // The reader owns nothing: what it allocates hangs on the container's elements at once, so
    // resetting the network is the clean-up after a fault.
    CarContainer& net;
    const unsigned char* bytes;
    std::int64_t length;
    std::int64_t at = 0;
    // The counts are kept in 64 bits so that sums of them, as used for the reference ranges,
    // cannot wrap.
    std::uint64_t nc = 0;
    std::uint64_t nl = 0;
    std::uint64_t nr = 0;
    std::uint64_t nt = 0;
};

// An array of count records for sys_alloc, or null (also for a count of 0).
template <typename T>
T* alloc_array(std::uint64_t count) {
    // The limit exists because sys_alloc takes an int size. The records are not constructed or
    // cleared here, so callers must zero them or fill each one.
    if (count == 0 || count > std::uint64_t(INT_MAX) / sizeof(T)) {
        return nullptr;
    }
    return static_cast<T*>(sys_alloc(int(count * sizeof(T))));
}

template <typename T>
bool make_pool(ElementPool<T>& pool, std::uint64_t count) {
    // The capacity is at least 1 even for an empty pool. The casts hold because read has already
    // bounded the counts by the file length, which is an int.
    pool.reset(count > 0 ? int(count) : 1, int(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (pool.add() == nullptr) {
            return false;
        }
    }
    return true;
}

bool NetworkReader::crossingRef(TrafficCrossing** out) {
    std::uint32_t ref;
    if (!u32(&ref) || ref == 0) {
        return false;
    }
    // References number all elements in one row from 1: crossings, light crossings, roads, tracks.
    // With 2 crossings, 1 light crossing and 3 roads, 1 and 2 are crossings, 3 is the light
    // crossing, 4 to 6 are roads and 7 is the first track.
    if (ref <= nc) {
        *out = net.crossings.at(int(ref - 1));
        return true;
    }
    if (ref <= nc + nl) {
        *out = net.lightCrossings.at(int(ref - 1 - nc));
        return true;
    }
    return false;
}

bool NetworkReader::roadRef(TrafficRoad** out) {
    std::uint32_t ref;
    if (!u32(&ref) || ref <= nc + nl || ref > nc + nl + nr) {
        return false;
    }
    *out = net.roads.at(int(ref - 1 - nc - nl));
    return true;
}

bool NetworkReader::trackRef(TrafficTrack** out, bool zeroAllowed) {
    std::uint32_t ref;
    if (!u32(&ref)) {
        return false;
    }
    // A 0 ends a track list or marks a road without tracks; a crossing's arm does not allow it.
    if (ref == 0) {
        *out = nullptr;
        return zeroAllowed;
    }
    std::uint64_t first = nc + nl + nr + 1;
    if (ref < first || ref >= first + nt) {
        return false;
    }
    *out = net.tracks.at(int(ref - first));
    return true;
}

bool NetworkReader::segment(TrafficSegment* g) {
    if (!vec3(&g->p0) || !vec3(&g->p1) || !vec3(&g->t0) || !vec3(&g->t1) || !f32(&g->length) ||
        !f32(&g->plainLength) || !u8(&g->curved)) {
        return false;
    }
    g->spareValue = 0.0f;
    return g->length > 0.0f;
}

bool NetworkReader::path(TrafficPath* p) {
    std::uint32_t n;
    // The count is held against the bytes left before memory is taken for it, so a huge count in a
    // short file costs nothing.
    if (!u32(&n) || n == 0 || n > std::uint64_t(left() / kSegmentBytes) ||
        p->setSegmentCount(int(n)) != 0) {
        return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!segment(&p->segments[i])) {
            return false;
        }
    }
    // Has to wait until every segment has been read, as it works on the finished array.
    p->finishSegments();
    return true;
}

bool NetworkReader::crossing(TrafficCrossing* c) {
    std::uint32_t armCount;
    if (!u32(&armCount) || armCount > std::uint64_t(left() / kArmBytes)) {
        return false;
    }
    if (armCount > 0) {
        c->arms = alloc_array<CrossingArm>(armCount);
        if (c->arms == nullptr) {
            return false;
        }
        c->armCount = int(armCount);
        // The array is already attached to the crossing, with its count, when a bad arm ends the
        // loop.
        for (std::uint32_t i = 0; i < armCount; ++i) {
            if (!trackRef(&c->arms[i].track, false) || !u8(&c->arms[i].end)) {
                return false;
            }
        }
    }
    std::uint32_t pathCount;
    if (!u32(&pathCount) ||
        pathCount > std::uint64_t(left() / (kCrossingPathHead + kSegmentBytes))) {
        return false;
    }
    if (pathCount > 0) {
        c->paths = alloc_array<CrossingPath>(pathCount);
        c->pathStates = alloc_array<CrossingPathState>(pathCount);
        if (c->paths == nullptr || c->pathStates == nullptr) {
            return false;
        }
        // The states are not in the file, so they start at zero.
        sys_zero(c->pathStates, unsigned(pathCount * sizeof(CrossingPathState)));
        c->pathCount = int(pathCount);
        for (std::uint32_t i = 0; i < pathCount; ++i) {
            CrossingPath& p = c->paths[i];
            // The operands run left to right, which makes their order the byte order of the file.
            // In a crossing without arms every path is refused, since no arm number is below 0.
            if (!u8(&p.fromArm) || !u8(&p.toArm) || !u16(&p.priority) || !i32(&p.flagIndex) ||
                !segment(&p.segment) || p.fromArm >= armCount || p.toArm >= armCount) {
                return false;
            }
        }
    }
    return vec3(&c->centre) && u32(&c->unreadValue);
}

bool NetworkReader::road(TrafficRoad* r) {
    // As in the other records, reordering these calls would change the file layout that is read.
    return trackRef(&r->firstTrack, true) && crossingRef(&r->endA) && crossingRef(&r->endB) &&
           vec3(&r->point1) && vec3(&r->point2) && i32(&r->flagIndex) && path(&r->path);
}

bool NetworkReader::track(TrafficTrack* t) {
    std::uint32_t rangeTrack;
    if (!roadRef(&t->road) || !trackRef(&t->nextTrack, true) || !u8(&t->direction) ||
        !vec3(&t->entryPoint) || !vec3(&t->stopPoint) || !u32(&t->unreadValue) ||
        !i32(&t->endArm) || !path(&t->path) || !f32(&t->rangeLow) || !f32(&t->rangeHigh) ||
        !u32(&rangeTrack) || rangeTrack >= nt) {
        // Unlike the references, rangeTrack is a plain index from 0, so 0 is valid and the track
        // count is the limit. joinTraffic uses it to get from a sorted range to its track.
        return false;
    }
    t->rangeTrack = int(rangeTrack);
    return true;
}

// Every road's track list ends, and no track is on two lists (or twice on
// one): the walks of the setup and of the cars then always end.
bool NetworkReader::trackListsEnd() {
    if (nt == 0) {
        return true;
    }
    // One mark per track. A second visit means a loop or a shared track, so the walk ends after at
    // most one step more than there are tracks. A track on no list is accepted.
    auto* listed = alloc_array<unsigned char>(nt);
    if (listed == nullptr) {
        return false;
    }
    sys_zero(listed, unsigned(nt));
    // The tracks were made in one block, so a track's index is its offset.
    TrafficTrack* base = net.tracks.at(0);
    bool ends = true;
    for (int r = 0; r < net.roads.size() && ends; ++r) {
        for (TrafficTrack* t = net.roads.at(r)->firstTrack; t != nullptr; t = t->nextTrack) {
            if (listed[t - base] != 0) {
                ends = false;
                break;
            }
            listed[t - base] = 1;
        }
    }
    sys_free(listed);
    return ends;
}

bool NetworkReader::read() {
    std::uint32_t id;
    std::uint32_t counts[4];
    if (!u32(&id) || !u32(&counts[0]) || !u32(&counts[1]) || !u32(&counts[2]) || !u32(&counts[3])) {
        return false;
    }
    nc = counts[0];
    nl = counts[1];
    nr = counts[2];
    nt = counts[3];
    // Bounds the memory for the pools by the file size: 10 elements need at least 240 bytes after
    // the header.
    if ((nc + nl + nr + nt) * kSmallestRecord > std::uint64_t(left())) {
        return false;
    }
    if (!make_pool(net.crossings, nc) || !make_pool(net.lightCrossings, nl) ||
        !make_pool(net.roads, nr) || !make_pool(net.tracks, nt)) {
        return false;
    }
    net.networkId = id;
    for (int i = 0; i < net.crossings.size(); ++i) {
        if (!crossing(net.crossings.at(i))) {
            return false;
        }
    }
    for (int i = 0; i < net.lightCrossings.size(); ++i) {
        TrafficLightCrossing* light = net.lightCrossings.at(i);
        if (!crossing(light)) {
            return false;
        }
        if (light->armCount > 0) {
            light->armPhases = alloc_array<int>(std::uint64_t(light->armCount));
            if (light->armPhases == nullptr) {
                return false;
            }
            // The phases are not read from the file either; light crossings share the plain
            // crossing record.
            sys_zero(light->armPhases, unsigned(light->armCount * sizeof(int)));
        }
    }
    for (int i = 0; i < net.roads.size(); ++i) {
        if (!road(net.roads.at(i))) {
            return false;
        }
    }
    for (int i = 0; i < net.tracks.size(); ++i) {
        if (!track(net.tracks.at(i))) {
            return false;
        }
    }
    // Can run no earlier, because the links between tracks come with the track records read last.
    return trackListsEnd();
}

} // namespace

int CarContainer::loadNetwork(const void* data, int length) {
    makeCurrent();
    // The old network goes even if the new bytes turn out to be unusable, so a refused load leaves
    // an empty container. A length of -1, which the unsigned overload passes for sizes beyond an
    // int, ends here as well.
    resetNetwork();
    if (data == nullptr || length < 0) {
        return 0;
    }
    NetworkReader reader(*this, static_cast<const unsigned char*>(data), length);
    if (!reader.read()) {
        // Frees whatever the reader had built and sets the network id, stored before the records
        // were read, back to 0.
        resetNetwork();
        return 0;
    }
    return 1;
}
