#!/usr/bin/env python3
"""rpkdump: lists a ".rpk" resource package, or writes one entry's data block.

    rpkdump.py PACKAGE            the listing, one line per record
    rpkdump.py PACKAGE --data ID  the raw data block of the entry with that
                                  package-relative id (decimal or 0x)

The file is read on its own terms, holding every count, size and offset
against the bytes that are there. A package that does not fit ends the run
with status 1 and "rpkdump: PACKAGE: offset N: ..." on standard error, N being
the byte offset of the first field or record that does not fit.

Listing lines:
    header <the 8 header bytes in hex>
    counts c1=<n> c2=<n>
    dependency <h> first=<hex> name="<text>" last=<hex>
    directory size=<bytes> count=<entries> spare=<hex>,<hex>
    entry <offset> parent=<hex> id=<hex> type=<name> flags=<hex> spare=<hex>
          data=<offset>,<length> alias=<"text" or none> [bounds=cx,cy,cz,hx,hy,hz]
(each entry on one line; numbers in hex are 0x and 8 digits, flags 2 digits).
"""

import struct
import sys

TYPE_NAMES = [
    "INVALID", "IGAME", "IPHYSICS", "IRENDER", "FORCEFX", "MESH", "SOUND",
    "TEXTURE", "TGAME", "TPHYSICSBODY", "TPHYSICSCONSTRAINT",
    "TPHYSICSPARTICLE", "TRCAMERA", "TRLIGHT", "TROBJECT", "IRSPRITE",
    "IRTEXT", "IRHORIZON", "VIEWPORT", "ANIMATION", "TRMICROPHONE",
    "SOUNDMIXER",
]

HEADER_SIZE = 16
DEPENDENCY_SIZE = 64
DEPENDENCY_NAME_SIZE = 56
DIRECTORY_HEADER_SIZE = 16
ENTRY_FIXED_SIZE = 23
BOUNDS_SIZE = 48
INSTANCE_FLAG = 1


class Corrupt(Exception):
    def __init__(self, offset, message):
        super().__init__(message)
        self.offset = offset
        self.message = message


def u32(data, offset):
    return struct.unpack_from("<I", data, offset)[0]


def hex32(value):
    return "0x%08x" % value


def shortest_float(raw):
    """The shortest decimal text that reads back as the same 32-bit float."""
    value = struct.unpack("<f", raw)[0]
    for digits in range(1, 10):
        shortest = float("%.*g" % (digits, value))
        if struct.pack("<f", shortest) == raw:
            break
    else:
        return "%.9g" % value  # not a finite number
    text = repr(shortest)
    return text[:-2] if text.endswith(".0") else text


def quoted(raw):
    out = []
    for b in raw:
        if b < 0x20 or b >= 0x7F or b == 0x22:
            out.append("\\x%02x" % b)
        else:
            out.append(chr(b))
    return '"' + "".join(out) + '"'


def text_field(data, offset, size, what):
    field = data[offset:offset + size]
    end = field.find(b"\0")
    if end < 0:
        raise Corrupt(offset, "%s has no NUL within its %d bytes" % (what, size))
    return field[:end]


class Package:
    def __init__(self, data):
        self.data = data
        self.lines = []
        self.entries = []  # (id, data offset, data length)
        self.parse()

    def need(self, offset, size, what):
        if offset + size > len(self.data):
            raise Corrupt(offset, "%s runs past the end of the file (%d bytes)"
                          % (what, len(self.data)))

    def parse(self):
        data = self.data
        self.need(0, 8, "header")
        self.lines.append("header " + " ".join("%02x" % b for b in data[0:8]))
        self.need(8, 4, "first dependency count")
        self.need(12, 4, "second dependency count")
        c1, c2 = u32(data, 8), u32(data, 12)
        self.lines.append("counts c1=%d c2=%d" % (c1, c2))
        at = HEADER_SIZE
        for h in range(1, c1 + c2 + 1):
            self.need(at, DEPENDENCY_SIZE, "dependency record %d" % h)
            name = text_field(data, at + 4, DEPENDENCY_NAME_SIZE,
                              "dependency name %d" % h)
            self.lines.append("dependency %d first=%s name=%s last=%s"
                              % (h, hex32(u32(data, at)), quoted(name),
                                 hex32(u32(data, at + 60))))
            at += DEPENDENCY_SIZE
        self.need(at, DIRECTORY_HEADER_SIZE, "directory header")
        size, count = u32(data, at), u32(data, at + 4)
        self.lines.append("directory size=%d count=%d spare=%s,%s"
                          % (size, count, hex32(u32(data, at + 8)),
                             hex32(u32(data, at + 12))))
        start = at + DIRECTORY_HEADER_SIZE
        end = start + size
        if end > len(data):
            raise Corrupt(at, "directory of %d bytes from offset %d runs past the "
                              "end of the file (%d bytes)" % (size, start, len(data)))
        at = start
        for index in range(1, count + 1):
            at = self.parse_entry(at, end, index)
        if at != end:
            raise Corrupt(at, "%d directory bytes follow the last of its %d entries"
                          % (end - at, count))

    def parse_entry(self, at, end, index):
        data = self.data
        if at + ENTRY_FIXED_SIZE > end:
            raise Corrupt(at, "entry %d runs past the end of the directory (offset %d)"
                          % (index, end))
        parent, rid = u32(data, at), u32(data, at + 4)
        rtype, flags = data[at + 8], data[at + 9]
        spare, offset, length = u32(data, at + 10), u32(data, at + 14), u32(data, at + 18)
        n = data[at + 22]
        if at + ENTRY_FIXED_SIZE + n > end:
            raise Corrupt(at + 22, "alias length %d of entry %d runs past the end of "
                                   "the directory (offset %d)" % (n, index, end))
        alias = "none"
        if n:
            alias = quoted(text_field(data, at + ENTRY_FIXED_SIZE, n,
                                      "alias of entry %d" % index))
        size = ENTRY_FIXED_SIZE + n
        bounds = ""
        if flags & INSTANCE_FLAG:
            b = at + size
            if b + BOUNDS_SIZE > end:
                raise Corrupt(b, "bounds of entry %d run past the end of the "
                                 "directory (offset %d)" % (index, end))
            bounds = " bounds=" + ",".join(shortest_float(data[b + 4 * i:b + 4 * i + 4])
                                           for i in range(6))
            unused = data[b + 24:b + BOUNDS_SIZE]
            if any(unused):
                bounds += " boundspare=" + unused.hex()
            size += BOUNDS_SIZE
        if length and offset + length > len(data):
            raise Corrupt(at + 14, "data block %d+%d of entry %d runs past the end of "
                                   "the file (%d bytes)" % (offset, length, index, len(data)))
        name = TYPE_NAMES[rtype] if rtype < len(TYPE_NAMES) else str(rtype)
        self.lines.append("entry %s parent=%s id=%s type=%s flags=0x%02x spare=%s "
                          "data=%s,%d alias=%s%s"
                          % (hex32(at), hex32(parent), hex32(rid), name, flags,
                             hex32(spare), hex32(offset), length, alias, bounds))
        self.entries.append((rid, offset, length))
        return at + size


def parse_id(text):
    try:
        return int(text, 16) if text.lower().startswith("0x") else int(text, 10)
    except ValueError:
        return None


def main(argv):
    args = argv[1:]
    wanted = None
    if len(args) == 3 and args[1] == "--data":
        wanted = parse_id(args[2])
        if wanted is None:
            sys.stderr.write("rpkdump: bad id '%s'\n" % args[2])
            return 2
        args = args[:1]
    if len(args) != 1:
        sys.stderr.write("usage: rpkdump.py PACKAGE [--data ID]\n")
        return 2
    path = args[0]
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        sys.stderr.write("rpkdump: %s: %s\n" % (path, e.strerror))
        return 1
    try:
        package = Package(data)
    except Corrupt as e:
        sys.stderr.write("rpkdump: %s: offset %d: %s\n" % (path, e.offset, e.message))
        return 1
    if wanted is None:
        sys.stdout.write("".join(line + "\n" for line in package.lines))
        return 0
    for rid, offset, length in package.entries:
        if rid == wanted:
            sys.stdout.buffer.write(data[offset:offset + length])
            return 0
    sys.stderr.write("rpkdump: %s: no entry with id %s\n" % (path, hex32(wanted)))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
