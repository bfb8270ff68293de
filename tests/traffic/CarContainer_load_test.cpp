/*
 * Tests how CarContainer::loadNetwork turns a network's bytes into pools of crossings, roads and
 * tracks. One test walks a loaded fixture beside its text listing, whose lines are consumed
 * strictly forward, so the checks must run in the order the listing was written. The others start
 * from bytes built in memory, change or cut them, and expect either a usable network or a refusal
 * that leaves the container empty.
 */
#include "traffic/CarContainer.h"

#include "tests/fixtures/road_network_bytes.h"
#include "tests/traffic/road_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A roadnetdump.py listing, one line of words at a time.
class Listing {
public:
    // Each line of the file gives one entry, even a blank one, so that a position in lines is also
    // a position in the file. A file that cannot be opened gives no lines, and the first next()
    // then reports the failure.
    explicit Listing(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::vector<std::string> w;
            std::string word;
            while (words >> word) {
                w.push_back(word);
            }
            lines.push_back(w);
        }
    }

    bool more() const { return at < lines.size(); }
    // The next line, which must start with keyword.
    const std::vector<std::string>& next(const char* keyword) {
        // Static because a reference to it is returned. It holds a single empty word, so a caller
        // asking for a later word gets an exception from at() instead of reading out of bounds.
        static const std::vector<std::string> none{""};
        if (at >= lines.size()) {
            ADD_FAILURE() << "listing ends before a \"" << keyword << "\" line";
            return none;
        }
        // The returned reference stays valid across later calls, since lines does not change after
        // construction. The increment comes first, so the failure message below counts lines from
        // 1.
        const std::vector<std::string>& w = lines[at++];
        EXPECT_EQ(w.at(0), keyword) << "line " << at;
        return w;
    }

private:
    std::vector<std::vector<std::string>> lines;
    std::size_t at = 0;
};

// Numbers as the listing writes them; floats read back exactly as they were.
float f(const std::vector<std::string>& w, std::size_t i) {
    return float(std::strtod(w.at(i).c_str(), nullptr));
}
long n(const std::vector<std::string>& w, std::size_t i) {
    return std::strtol(w.at(i).c_str(), nullptr, 10);
}

void expect_point(const Vector3& p, const std::vector<std::string>& w, std::size_t i) {
    EXPECT_EQ(p.x, f(w, i));
    EXPECT_EQ(p.y, f(w, i + 1));
    EXPECT_EQ(p.z, f(w, i + 2));
}

// Takes one line: four points in words 1 to 12, the two lengths in 13 and 14, the curve flag in
// 15. Floats are compared exactly, with no tolerance.
void expect_segment(const TrafficSegment& g, Listing& listing) {
    const std::vector<std::string>& w = listing.next("segment");
    expect_point(g.p0, w, 1);
    expect_point(g.p1, w, 4);
    expect_point(g.t0, w, 7);
    expect_point(g.t1, w, 10);
    EXPECT_EQ(g.length, f(w, 13));
    EXPECT_EQ(g.plainLength, f(w, 14));
    EXPECT_EQ(g.curved, n(w, 15));
}

// The path's segments, and the total, ends and directions made of them.
void expect_path(const TrafficPath& p, long count, Listing& listing) {
    // A failed ASSERT leaves only this function. The path's segment lines then stay unread, so
    // later next() calls report wrong keywords as well; the first failure is the one to look at.
    ASSERT_EQ(p.count, count);
    // Summed in float from the first segment to the last. The comparison with totalLength is
    // exact, so adding in another order or in double could differ in the last bits.
    float total = 0;
    for (int i = 0; i < p.count; ++i) {
        expect_segment(p.segments[i], listing);
        total += p.segments[i].length;
    }
    // Needs a path of at least one segment; with a count of 0 this would index -1.
    const TrafficSegment& last = p.segments[p.count - 1];
    // A curved segment ends along t1, a straight one along t0. The end direction is this vector
    // reversed: a straight last segment with t0.x = 1 must give endDirection.x = -1.
    Vector3 back = last.curved ? last.t1 : last.t0;
    EXPECT_EQ(p.totalLength, total);
    EXPECT_EQ(p.startPoint.x, p.segments[0].p0.x);
    EXPECT_EQ(p.startDirection.z, p.segments[0].t0.z);
    EXPECT_EQ(p.endPoint.z, last.p1.z);
    EXPECT_EQ(p.endDirection.x, -back.x);
    EXPECT_EQ(p.endDirection.z, -back.z);
}

// Resolves the listing's references against the loaded pools.
struct Refs {
    // References count from 1 through crossings, light crossings, roads and tracks in turn. With
    // one crossing, one light crossing, one road and two tracks, 1 is the crossing, 2 the light
    // crossing, 3 the road, and 4 and 5 the tracks; track(5) gives tracks.at(5 - 1 - 3), the
    // second track. The sizes are read at each call, so the network must be loaded before a
    // reference is resolved.
    const CarContainer& c;
    long nc() const { return c.crossings.size(); }
    long nl() const { return c.lightCrossings.size(); }
    long nr() const { return c.roads.size(); }
    const TrafficCrossing* crossing(long ref) const {
        return ref <= nc() ? c.crossings.at(int(ref - 1))
                           : c.lightCrossings.at(int(ref - 1 - nc()));
    }
    const TrafficRoad* road(long ref) const { return c.roads.at(int(ref - 1 - nc() - nl())); }
    const TrafficTrack* track(long ref) const {
        // Only tracks accept 0, which stands for no track, as at the end of a road's track list.
        return ref == 0 ? nullptr : c.tracks.at(int(ref - 1 - nc() - nl() - nr()));
    }
};

void expect_crossing(const TrafficCrossing& c, const char* kind, Listing& listing,
                     const Refs& refs) {
    const std::vector<std::string>& w = listing.next(kind);
    // The counts are asserted, not just expected, because the loops below use them both to index
    // the arrays and to decide how many listing lines to consume.
    ASSERT_EQ(c.armCount, n(w, 5));
    ASSERT_EQ(c.pathCount, n(w, 7));
    expect_point(c.centre, w, 9);
    EXPECT_EQ(long(c.unreadValue), n(w, 13));
    for (int i = 0; i < c.armCount; ++i) {
        const std::vector<std::string>& a = listing.next("arm");
        // Compares addresses, so the arm must point at the very record in the pool, not at an
        // equal one.
        EXPECT_EQ(c.arms[i].track, refs.track(n(a, 3)));
        EXPECT_EQ(c.arms[i].end, n(a, 5));
    }
    for (int i = 0; i < c.pathCount; ++i) {
        const std::vector<std::string>& p = listing.next("path");
        const CrossingPath& path = c.paths[i];
        EXPECT_EQ(path.fromArm, n(p, 3));
        EXPECT_EQ(path.toArm, n(p, 5));
        EXPECT_EQ(path.priority, n(p, 7));
        EXPECT_EQ(path.flagIndex, n(p, 9));
        expect_segment(path.segment, listing);
    }
}

// The pool holds the declared count in one block of that many records.
template <typename T>
void expect_one_block(const ElementPool<T>& pool, long declared) {
    EXPECT_EQ(pool.size(), declared);
    EXPECT_EQ(pool.declaredCount(), declared);
    // An empty pool still reports a block size of 1 but has no block allocated.
    EXPECT_EQ(pool.recordsPerBlock(), declared > 0 ? declared : 1);
    EXPECT_EQ(pool.blocksUsed(), declared > 0 ? 1 : 0);
}

void expect_no_elements(const CarContainer& c) {
    // The id goes back to 0 too, so a refused load leaves no trace of a network loaded before it.
    EXPECT_EQ(c.networkId, 0u);
    EXPECT_EQ(c.crossings.size(), 0);
    EXPECT_EQ(c.lightCrossings.size(), 0);
    EXPECT_EQ(c.roads.size(), 0);
    EXPECT_EQ(c.tracks.size(), 0);
    EXPECT_EQ(c.tracks.blocksUsed(), 0);
}

int load(CarContainer& c, const RoadNetworkBytes& file, std::size_t length) {
    return c.loadNetwork(file.bytes.data(), int(length));
}

// The largest resident set this process has had, in kB.
long peak_resident_kb() {
    // The kernel's high-water mark never falls when memory is freed, so even an allocation undone
    // before a call returns shows up, provided its pages were touched.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // Skips the six characters of "VmHWM:"; strtol passes over the blanks and stops at the
            // unit.
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    // Without such a line every reading is 0, and a difference of two readings is 0 as well.
    return 0;
}

} // namespace

TEST(RoadNetworkLoad, WriterMadeGridLoadsAsTheDumperListsIt) {
    CarContainer c;
    ASSERT_EQ(load_road_fixture(c, "grid3.bin"), 1);
    Listing listing(road_fixture("grid3.listing"));
    const std::vector<std::string>& head = listing.next("network");
    EXPECT_EQ(long(c.networkId), n(head, 1));
    expect_one_block(c.crossings, n(head, 3));
    expect_one_block(c.lightCrossings, n(head, 5));
    expect_one_block(c.roads, n(head, 7));
    expect_one_block(c.tracks, n(head, 9));
    // Exactly one, because only lightCrossings.at(0) is compared with the listing below.
    ASSERT_EQ(c.lightCrossings.size(), 1);
    ASSERT_GT(c.tracks.size(), 0);

    Refs refs{c};
    // Pools are walked in the order of the listing: crossings, the light crossing, roads, tracks.
    // Swapping two loops would make next() fail on its keyword.
    for (int i = 0; i < c.crossings.size(); ++i) {
        expect_crossing(*c.crossings.at(i), "crossing", listing, refs);
    }
    expect_crossing(*c.lightCrossings.at(0), "light", listing, refs);
    for (int i = 0; i < c.roads.size(); ++i) {
        const TrafficRoad& r = *c.roads.at(i);
        const std::vector<std::string>& w = listing.next("road");
        EXPECT_EQ(r.firstTrack, refs.track(n(w, 5)));
        EXPECT_EQ(r.endA, refs.crossing(n(w, 7)));
        EXPECT_EQ(r.endB, refs.crossing(n(w, 9)));
        expect_point(r.point1, w, 11);
        expect_point(r.point2, w, 15);
        EXPECT_EQ(r.flagIndex, n(w, 19));
        expect_path(r.path, n(w, 21), listing);
    }
    for (int i = 0; i < c.tracks.size(); ++i) {
        const TrafficTrack& t = *c.tracks.at(i);
        const std::vector<std::string>& w = listing.next("track");
        EXPECT_EQ(t.road, refs.road(n(w, 5)));
        EXPECT_EQ(t.nextTrack, refs.track(n(w, 7)));
        EXPECT_EQ(t.direction, n(w, 9));
        expect_point(t.entryPoint, w, 11);
        expect_point(t.stopPoint, w, 15);
        EXPECT_EQ(long(t.unreadValue), n(w, 19));
        EXPECT_EQ(t.endArm, n(w, 21));
        EXPECT_EQ(t.rangeLow, f(w, 23));
        EXPECT_EQ(t.rangeHigh, f(w, 25));
        // A plain track index counted from 0, not a reference like nextTrack, so it is compared as
        // a number.
        EXPECT_EQ(t.rangeTrack, n(w, 27));
        expect_path(t.path, n(w, 29), listing);
    }
    listing.next("end");
    // Lines left over would mean the listing has elements the pools do not.
    EXPECT_FALSE(listing.more());
}

TEST(RoadNetworkLoad, HeaderOnlyFileGivesEmptyPoolsOfBlockSizeOne) {
    RoadNetworkBytes file;
    file.header(7, 0, 0, 0, 0);
    CarContainer c;
    ASSERT_EQ(load(c, file, file.bytes.size()), 1);
    EXPECT_EQ(c.networkId, 7u);
    expect_one_block(c.crossings, 0);
    expect_one_block(c.lightCrossings, 0);
    expect_one_block(c.roads, 0);
    expect_one_block(c.tracks, 0);
    // The queries below run on a network that loaded but has nothing in it; they must answer null
    // or a zero vector without reaching into the empty pools.
    c.setup(0.0f);
    Vector3 p{1, 0, 1};
    EXPECT_EQ(c.findNearestCrossing(p, 0.0f), nullptr);
    EXPECT_EQ(c.route(p, Vector3{5, 0, 5}, 1, 1), nullptr);
    EXPECT_EQ(c.route(p, Vector3{5, 0, 5}, 0, 0), nullptr);
    Vector3 d = c.startDirection(p, Vector3{5, 0, 5});
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 0.0f);
}

TEST(RoadNetworkLoad, SmallNetworkAndHarmlessVariantsLoad) {
    struct Row {
        const char* name;
        std::function<void(RoadNetworkBytes&)> change;
    };
    // Each change patches a named field and must still load. The range track counts from 0, so 1
    // is the last of the two tracks, and 0xfffffffd is -3 as a signed flag index. The four extra
    // bytes lie past the last record and are ignored.
    const Row rows[] = {
        {"as written", [](RoadNetworkBytes&) {}},
        {"road without a track list", [](RoadNetworkBytes& f) { f.patchU32("first track", 0); }},
        {"bytes after the last record", [](RoadNetworkBytes& f) { f.u32(0xdeadbeef); }},
        {"range track the last track", [](RoadNetworkBytes& f) { f.patchU32("range track", 1); }},
        {"negative flag index", [](RoadNetworkBytes& f) { f.patchU32("road flag", 0xfffffffd); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RoadNetworkBytes file = small_road_network();
        row.change(file);
        CarContainer c;
        ASSERT_EQ(load(c, file, file.bytes.size()), 1);
        EXPECT_EQ(c.networkId, 7u);
        ASSERT_EQ(c.tracks.size(), 2);
        EXPECT_EQ(c.roads.at(0)->endA, c.crossings.at(0));
        EXPECT_EQ(c.roads.at(0)->endB, c.lightCrossings.at(0));
        EXPECT_EQ(c.tracks.at(0)->road, c.roads.at(0));
        EXPECT_EQ(c.crossings.at(0)->arms[1].track, c.tracks.at(1));
    }
}

TEST(RoadNetworkLoad, FileThatDoesNotFitIsRefusedWhole) {
    struct Row {
        const char* name;
        std::function<void(RoadNetworkBytes&)> change;
    };
    // NaN compares false with everything, so a check such as "length <= 0" alone would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The small network numbers its elements 1 crossing, 2 light crossing, 3 road, 4 and 5 tracks,
    // so 6 is the first reference past the end. Arms count from 0 and the patched crossing has
    // two, which makes 2 the first bad arm. 0x80000000 and 0xffffffff turn negative in a signed
    // 32-bit integer, where an upper bound alone would not catch them. In the circle row every
    // reference is in range, and only following the list shows the fault.
    const Row rows[] = {
        {"more crossings than bytes", [](RoadNetworkBytes& f) { f.patchU32("crossing count", 9); }},
        {"forged track count", [](RoadNetworkBytes& f) { f.patchU32("track count", 0xffffffff); }},
        {"arm track 0", [](RoadNetworkBytes& f) { f.patchU32("arm track", 0); }},
        {"arm naming a road", [](RoadNetworkBytes& f) { f.patchU32("arm track", 3); }},
        {"arm past the elements", [](RoadNetworkBytes& f) { f.patchU32("arm track", 6); }},
        {"road end 0", [](RoadNetworkBytes& f) { f.patchU32("end a", 0); }},
        {"road end naming a track", [](RoadNetworkBytes& f) { f.patchU32("end b", 4); }},
        {"road end naming the road", [](RoadNetworkBytes& f) { f.patchU32("end b", 3); }},
        {"first track naming a crossing",
         [](RoadNetworkBytes& f) { f.patchU32("first track", 1); }},
        {"first track past the elements",
         [](RoadNetworkBytes& f) { f.patchU32("first track", 0x80000000); }},
        {"track road 0", [](RoadNetworkBytes& f) { f.patchU32("track road", 0); }},
        {"track road naming a crossing", [](RoadNetworkBytes& f) { f.patchU32("track road", 2); }},
        {"track road naming a track", [](RoadNetworkBytes& f) { f.patchU32("track road", 4); }},
        {"next track naming a road", [](RoadNetworkBytes& f) { f.patchU32("next track", 3); }},
        {"road path without segments", [](RoadNetworkBytes& f) { f.patchU32("road segments", 0); }},
        {"track path without segments",
         [](RoadNetworkBytes& f) { f.patchU32("track segments", 0); }},
        {"road path with more segments than bytes",
         [](RoadNetworkBytes& f) { f.patchU32("road segments", 0x4000000); }},
        {"crossing path from the arm count",
         [](RoadNetworkBytes& f) { f.bytes[f.fields["path from"]] = 2; }},
        {"crossing path to an arm past the count",
         [](RoadNetworkBytes& f) { f.bytes[f.fields["path to"]] = 200; }},
        {"range track the track count", [](RoadNetworkBytes& f) { f.patchU32("range track", 2); }},
        {"NaN centre", [nan](RoadNetworkBytes& f) { f.patchF32("centre x", nan); }},
        {"infinite road point", [inf](RoadNetworkBytes& f) { f.patchF32("road point", -inf); }},
        {"NaN range low", [nan](RoadNetworkBytes& f) { f.patchF32("range low", nan); }},
        {"infinite segment length",
         [inf](RoadNetworkBytes& f) { f.patchF32("track length", inf); }},
        {"segment length 0", [](RoadNetworkBytes& f) { f.patchF32("track length", 0.0f); }},
        {"negative crossing path length",
         [](RoadNetworkBytes& f) { f.patchF32("path length", -1.0f); }},
        {"track list running in a circle",
         [](RoadNetworkBytes& f) { f.patchU32("last next track", 4); }},
        {"track listed twice", [](RoadNetworkBytes& f) { f.patchU32("next track", 4); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RoadNetworkBytes file = small_road_network();
        row.change(file);
        CarContainer c;
        RoadNetworkBytes good = small_road_network();
        // The same container loads a good network first, so the emptiness checked below shows that
        // the refusal dropped the old elements; a fresh container would be empty anyway.
        ASSERT_EQ(load(c, good, good.bytes.size()), 1);
        EXPECT_EQ(load(c, file, file.bytes.size()), 0);
        expect_no_elements(c);
    }
}

TEST(RoadNetworkLoad, FileCutAtEveryByteIsRefused) {
    RoadNetworkBytes file = small_road_network();
    // Stops one byte short of the full size, since the whole file is valid. It starts at 0, where
    // the empty vector's data() may be null.
    for (std::size_t length = 0; length < file.bytes.size(); ++length) {
        SCOPED_TRACE(length);
        // A copy of exactly the cut length, so the sanitizer sees any read past it.
        std::vector<std::uint8_t> cut(file.bytes.begin(), file.bytes.begin() + long(length));
        CarContainer c;
        EXPECT_EQ(c.loadNetwork(cut.data(), int(length)), 0);
        expect_no_elements(c);
    }
    CarContainer c;
    // A null pointer with a positive length and a valid pointer with a negative length are each
    // refused with 0.
    EXPECT_EQ(c.loadNetwork(static_cast<const void*>(nullptr), 20), 0);
    EXPECT_EQ(c.loadNetwork(file.bytes.data(), -1), 0);
}

TEST(RoadNetworkLoad, CountBeyondTheBytesAllocatesNothing) {
    // Two million tracks would take hundreds of megabytes once made; the
    // count is held against the bytes first.
    RoadNetworkBytes file;
    file.header(7, 0, 0, 0, 2000000);
    // The bytes after the header are zeros, and 4096 are far too few for two million tracks.
    file.bytes.resize(4096);
    // Read after the file's bytes are built, so that their memory is not counted against the load.
    long before = peak_resident_kb();
    CarContainer c;
    EXPECT_EQ(load(c, file, file.bytes.size()), 0);
    // The figures are in kB, so the peak may grow by less than 64 MB, which leaves room for
    // ordinary allocations.
    EXPECT_LT(peak_resident_kb() - before, 64 * 1024);
}
