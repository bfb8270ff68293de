#!/usr/bin/env python3
"""meshdump: lists the sections of a mesh file.

    meshdump.py FILE [LISTING]

The listing goes to standard output, or to the file LISTING when given. The
file is read on its own terms, version 3 only: every size and count is held
against the bytes that are there. A file that does not fit ends the run with
status 1 and "meshdump: FILE: offset N: ..." on standard error, N being the
byte offset of the part that does not fit; the lines before it are listed.

Listing lines (floats in their shortest text that reads back as the same
32-bit float; positions in file units, centimetres):
    mesh version 3
    section <index> offset <n> header <S> vertexsize <V> flags <hex>
      diffuse <r g b a> specular <r g b> strength <f> power <f> emissive <r g b>
      textures <base kept gloss reflection second third lightmap>
      bones <a b c> coordinates <base second gloss>
    vertex <index> position <x y z> normal <x y z> uv <u v> uv2 <u v>
           [colour <hex>] [weights <a b>] [uv3 <u v>] [word60 <hex>]
    triangle <index> <a b c>
    end offset <n>
(a vertex on one line, with the parts its record size V holds). A section
fits when its header size is 56 or 64 to 136 bytes (56 holds no vertex size:
V is then 44), V is 12 to 64 and a multiple of 4, the vertex and triangle
counts fit in the bytes left, the corners are below the vertex count, and the
file ends right after the closing 0.
"""

import struct
import sys


class Refused(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.message = message


def shortest_float(value):
    """The shortest decimal text that reads back as the same 32-bit float."""
    raw = struct.pack("<f", value)
    if value != value or value in (float("inf"), float("-inf")):
        return repr(value)
    for digits in range(1, 10):
        shortest = float("%.*g" % (digits, value))
        if struct.pack("<f", shortest) == raw:
            break
    text = repr(shortest)
    return text[:-2] if text.endswith(".0") else text


def floats(data, at, count):
    return " ".join(shortest_float(v) for v in struct.unpack_from("<%df" % count, data, at))


class Mesh:
    def __init__(self, data):
        self.data = data
        self.lines = []
        self.at = 0
        self.part_start = 0

    def need(self, size, what):
        if self.at + size > len(self.data):
            raise Refused("%s runs past the end of the file (%d bytes)" % (what, len(self.data)))

    def u32(self, what):
        self.need(4, what)
        value = struct.unpack_from("<I", self.data, self.at)[0]
        self.at += 4
        return value

    def parse(self):
        d = self.data
        self.need(8, "the file header")
        if d[0:4] != b"OSTO":
            raise Refused("the magic is not OSTO")
        version = struct.unpack_from("<I", d, 4)[0]
        if version != 3:
            raise Refused("version %d is not 3" % version)
        self.lines.append("mesh version 3")
        self.at = 8
        index = 0
        while True:
            self.part_start = self.at
            size = self.u32("the next section's header size")
            if size == 0:
                break
            self.section(index, size)
            index += 1
        if self.at != len(d):
            self.part_start = self.at
            raise Refused("%d bytes follow the closing 0" % (len(d) - self.at))
        self.lines.append("end offset %d" % self.at)

    def section(self, index, size):
        d = self.data
        start = self.at - 4
        if size != 56 and not 64 <= size <= 136:
            raise Refused("header size %d is neither 56 nor 64 to 136" % size)
        self.at = start
        self.need(size, "the section header")
        v = struct.unpack_from("<i", d, start + 60)[0] if size >= 64 else 44
        if v < 12 or v > 64 or v % 4 != 0:
            raise Refused("vertex size %d is not 12 to 64 in steps of 4" % v)
        flags = struct.unpack_from("<I", d, start + 40)[0]
        self.lines.append("section %d offset %d header %d vertexsize %d flags 0x%x"
                          % (index, start, size, v, flags))
        self.lines.append("  diffuse %s specular %s strength %s power %s emissive %s"
                          % (floats(d, start + 4, 4), floats(d, start + 20, 3),
                             floats(d, start + 32, 1), floats(d, start + 36, 1),
                             floats(d, start + 92, 3) if size >= 104 else "- - -"))
        shorts = struct.unpack_from("<7h", d, start + 44)
        bones = struct.unpack_from("<3h", d, start + 64) if size >= 70 else (-1, -1, -1)
        sets = (struct.unpack_from("<2h", d, start + 70) if size >= 74 else (0, 0))
        gloss = struct.unpack_from("<h", d, start + 88)[0] if size >= 90 else 0
        self.lines.append("  textures %s" % " ".join(str(s) for s in shorts))
        self.lines.append("  bones %s coordinates %d %d %d"
                          % (" ".join(str(b) for b in bones), sets[0], sets[1], gloss))
        self.at = start + size
        self.part_start = self.at
        n = self.u32("the vertex count")
        if n * v > len(d) - self.at:
            raise Refused("%d vertices of %d bytes do not fit" % (n, v))
        for i in range(n):
            at = self.at + i * v
            parts = ["vertex %d position %s" % (i, floats(d, at, 3))]
            for name, offset, kind in (("normal", 12, 3), ("uv", 24, 2), ("uv2", 32, 2),
                                       ("colour", 40, "x"), ("weights", 44, 2),
                                       ("uv3", 52, 2), ("word60", 60, "x")):
                if offset >= v:
                    break
                if kind == "x":
                    parts.append("%s 0x%08x" % (name, struct.unpack_from("<I", d, at + offset)[0]))
                else:
                    parts.append("%s %s" % (name, floats(d, at + offset, kind)))
            self.lines.append(" ".join(parts))
        self.at += n * v
        self.part_start = self.at
        t = self.u32("the triangle count")
        if t * 12 > len(d) - self.at:
            raise Refused("%d triangles do not fit" % t)
        for i in range(t):
            corners = struct.unpack_from("<3I", d, self.at + 12 * i)
            if max(corners) >= n:
                self.part_start = self.at + 12 * i
                raise Refused("triangle %d names vertex %d of %d" % (i, max(corners), n))
            self.lines.append("triangle %d %d %d %d" % ((i,) + corners))
        self.at += 12 * t


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: meshdump.py FILE [LISTING]\n")
        return 2
    path = argv[1]
    out = open(argv[2], "w") if len(argv) == 3 else sys.stdout
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        sys.stderr.write("meshdump: %s: %s\n" % (path, e.strerror))
        return 1
    mesh = Mesh(data)
    try:
        mesh.parse()
    except Refused as e:
        out.write("".join(line + "\n" for line in mesh.lines))
        sys.stderr.write("meshdump: %s: offset %d: %s\n" % (path, mesh.part_start, e.message))
        return 1
    out.write("".join(line + "\n" for line in mesh.lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
