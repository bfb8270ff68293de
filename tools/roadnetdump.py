#!/usr/bin/env python3
"""roadnetdump: lists the records of a road network file.

    roadnetdump.py FILE [LISTING]

The listing goes to standard output, or to the file LISTING when given.
The file is read on its own terms: every count, reference and value is held
against the bytes that are there and against the counts of the header. A file
that does not fit ends the run with status 1 and "roadnetdump: FILE: offset N:
..." on standard error, N being the byte offset of the first record that does
not fit (0 for the header); the records before it are listed.

Listing lines (floats in their shortest text that reads back as the same
32-bit float; references as the file has them):
    network <id> crossings <n> lights <n> roads <n> tracks <n>
    crossing|light <index> offset <n> arms <n> paths <n> centre <x y z> extra <n>
      arm <index> track <ref> end <byte>
      path <index> from <arm> to <arm> priority <n> flag <n>
        segment <p0 x y z> <p1 x y z> <t0 x y z> <t1 x y z> <length> <plain> <curved>
    road <index> offset <n> first <ref> a <ref> b <ref> point1 <x y z> point2 <x y z>
         flag <n> segments <n>
      segment ...
    track <index> offset <n> road <ref> next <ref> direction <byte> entry <x y z>
          stop <x y z> value <n> endarm <n> low <f> high <f> range <n> segments <n>
      segment ...
    end offset <n>
(road and track records on one line each). A record fits when it lies within
the file, references name an element of the right kind (0 only for a road's
first track and a track's next track), paths have a segment, crossing path
arms lie below the arm count, range tracks below the track count, floats are
finite and segment lengths above 0; the counts need 24 bytes a record, and no
track may be reached twice through the roads' track lists.
"""

import math
import struct
import sys

HEADER_SIZE = 20
SMALLEST_RECORD = 24
SEGMENT_SIZE = 57


class Refused(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.message = message


def shortest_float(value):
    """The shortest decimal text that reads back as the same 32-bit float."""
    raw = struct.pack("<f", value)
    for digits in range(1, 10):
        shortest = float("%.*g" % (digits, value))
        if struct.pack("<f", shortest) == raw:
            break
    text = repr(shortest)
    return text[:-2] if text.endswith(".0") else text


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, size, what):
        if self.at + size > len(self.data):
            raise Refused("%s runs past the end of the file (%d bytes)" % (what, len(self.data)))
        start = self.at
        self.at += size
        return self.data[start:self.at]

    def u8(self, what):
        return self.take(1, what)[0]

    def u16(self, what):
        return struct.unpack("<H", self.take(2, what))[0]

    def u32(self, what):
        return struct.unpack("<I", self.take(4, what))[0]

    def i32(self, what):
        return struct.unpack("<i", self.take(4, what))[0]

    def f32(self, what):
        value = struct.unpack("<f", self.take(4, what))[0]
        if not math.isfinite(value):
            raise Refused("%s is not a finite number" % what)
        return value

    def point(self, what):
        return [self.f32(what) for _ in range(3)]


def text_of(point):
    return " ".join(shortest_float(v) for v in point)


class Network:
    def __init__(self, data):
        self.reader = Reader(data)
        self.lines = []
        self.record_start = 0

    def ref(self, kind, what, zero_allowed=False):
        ref = self.reader.u32(what)
        first = {"crossing": 1, "road": self.nc + self.nl + 1,
                 "track": self.nc + self.nl + self.nr + 1}[kind]
        count = {"crossing": self.nc + self.nl, "road": self.nr, "track": self.nt}[kind]
        if ref == 0 and zero_allowed:
            return ref
        if ref == 0:
            raise Refused("%s is 0" % what)
        if not first <= ref < first + count:
            raise Refused("%s %d names no %s" % (what, ref, kind))
        return ref

    def segment(self, lines, indent):
        r = self.reader
        points = [r.point("segment point") for _ in range(4)]
        length = r.f32("segment length")
        plain = r.f32("segment plain length")
        curved = r.u8("segment kind")
        if length <= 0:
            raise Refused("segment length %s is not above 0" % shortest_float(length))
        lines.append("%ssegment %s %s %s %s" % (indent, " ".join(text_of(p) for p in points),
                                                 shortest_float(length), shortest_float(plain),
                                                 curved))

    def path(self, lines, what):
        n = self.reader.u32(what + " segment count")
        if n == 0:
            raise Refused("%s has no segment" % what)
        if n * SEGMENT_SIZE > len(self.reader.data) - self.reader.at:
            raise Refused("%d segments of the %s run past the end of the file" % (n, what))
        for _ in range(n):
            self.segment(lines, "  ")
        return n

    def crossing(self, kind, index):
        r = self.reader
        lines = []
        arms = r.u32("arm count")
        arm_lines = []
        for a in range(arms):
            track = self.ref("track", "arm track")
            end = r.u8("arm end")
            arm_lines.append("  arm %d track %d end %d" % (a, track, end))
        paths = r.u32("path count")
        path_lines = []
        for p in range(paths):
            source, target = r.u8("from arm"), r.u8("to arm")
            priority, flag = r.u16("priority"), r.i32("flag index")
            if source >= arms or target >= arms:
                raise Refused("crossing path %d names arm %d of %d" % (p, max(source, target), arms))
            path_lines.append("  path %d from %d to %d priority %d flag %d"
                              % (p, source, target, priority, flag))
            self.segment(path_lines, "    ")
        centre = r.point("centre")
        extra = r.u32("extra value")
        lines.append("%s %d offset %d arms %d paths %d centre %s extra %d"
                     % (kind, index, self.record_start, arms, paths, text_of(centre), extra))
        return lines + arm_lines + path_lines

    def road(self, index):
        r = self.reader
        first = self.ref("track", "first track", zero_allowed=True)
        a = self.ref("crossing", "end A")
        b = self.ref("crossing", "end B")
        p1, p2 = r.point("point 1"), r.point("point 2")
        flag = r.i32("flag index")
        segments = []
        n = self.path(segments, "road path")
        self.first_tracks.append((first, self.record_start))
        return ["road %d offset %d first %d a %d b %d point1 %s point2 %s flag %d segments %d"
                % (index, self.record_start, first, a, b, text_of(p1), text_of(p2), flag, n)
                ] + segments

    def track(self, index):
        r = self.reader
        road = self.ref("road", "track road")
        following = self.ref("track", "next track", zero_allowed=True)
        direction = r.u8("direction")
        entry, stop = r.point("entry point"), r.point("stop point")
        value = r.u32("value")
        end_arm = r.i32("end arm")
        segments = []
        n = self.path(segments, "track path")
        low, high = r.f32("range low"), r.f32("range high")
        range_track = r.u32("range track")
        if range_track >= self.nt:
            raise Refused("range track %d is not below the track count %d" % (range_track, self.nt))
        self.next_tracks.append(following)
        return ["track %d offset %d road %d next %d direction %d entry %s stop %s value %d "
                "endarm %d low %s high %s range %d segments %d"
                % (index, self.record_start, road, following, direction, text_of(entry),
                   text_of(stop), value, end_arm, shortest_float(low), shortest_float(high),
                   range_track, n)] + segments

    def check_track_lists(self):
        first = self.nc + self.nl + self.nr + 1
        seen = set()
        for road, (ref, offset) in enumerate(self.first_tracks):
            self.record_start = offset
            while ref != 0:
                if ref in seen:
                    raise Refused("the track list of road %d reaches track %d a second time"
                                  % (road, ref))
                seen.add(ref)
                ref = self.next_tracks[ref - first]

    def parse(self):
        r = self.reader
        network = r.u32("network id")
        self.nc, self.nl, self.nr, self.nt = [r.u32("count") for _ in range(4)]
        total = self.nc + self.nl + self.nr + self.nt
        if total * SMALLEST_RECORD > len(r.data) - HEADER_SIZE:
            raise Refused("%d records need more than the %d bytes after the header"
                          % (total, len(r.data) - HEADER_SIZE))
        self.lines.append("network %d crossings %d lights %d roads %d tracks %d"
                          % (network, self.nc, self.nl, self.nr, self.nt))
        self.first_tracks = []
        self.next_tracks = []
        records = ([lambda i: self.crossing("crossing", i)] * self.nc +
                   [lambda i: self.crossing("light", i)] * self.nl +
                   [self.road] * self.nr + [self.track] * self.nt)
        counts = [0, 0, 0, 0]
        for k, record in enumerate(records):
            kind = 0 if k < self.nc else 1 if k < self.nc + self.nl else \
                2 if k < self.nc + self.nl + self.nr else 3
            self.record_start = r.at
            self.lines.extend(record(counts[kind]))
            counts[kind] += 1
        self.record_start = r.at
        self.check_track_lists()
        self.lines.append("end offset %d" % r.at)


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: roadnetdump.py FILE [LISTING]\n")
        return 2
    path = argv[1]
    out = open(argv[2], "w") if len(argv) == 3 else sys.stdout
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        sys.stderr.write("roadnetdump: %s: %s\n" % (path, e.strerror))
        return 1
    network = Network(data)
    try:
        network.parse()
    except Refused as e:
        out.write("".join(line + "\n" for line in network.lines))
        sys.stderr.write("roadnetdump: %s: offset %d: %s\n"
                         % (path, network.record_start, e.message))
        return 1
    out.write("".join(line + "\n" for line in network.lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
