#!/usr/bin/env python3
"""savedump: prints a save file: its header, its trailer's records and its body.

    savedump.py FILE [TYPES]

TYPES reads the body value by value: i an int, f a float, s a string, r a
saved id (default: none; the body's length is printed). The file is read on
its own terms: every count, length and name is held against the bytes that
are there. A file that does not fit ends the run with status 1 and
"savedump: FILE: offset N: ..." on standard error, N being the byte offset of
the field that does not fit; what was read before it is printed.

Lines:
    header <magic as hex> version <v>
    body offset 8 length <n>
    runtime <number> type <type> length <L> [description <text as a Python literal>]
    package <saved index> <name as a Python literal>
    trailer offset <n> length <T>
    value <offset> int <n> | float <f> | string <text literal> | id 0x<8 hex digits>
    end
"""

import struct
import sys

HEADER_SIZE = 8


class Refused(Exception):
    def __init__(self, offset, message):
        super().__init__(message)
        self.offset = offset
        self.message = message


def word(data, offset, limit, what):
    if offset + 4 > limit:
        raise Refused(offset, "%s runs past %d" % (what, limit))
    return struct.unpack_from("<I", data, offset)[0]


def packages(data, at, end, count, out):
    for _ in range(count):
        start = at
        index = word(data, at, end, "package record")
        length = word(data, at + 4, end, "package name length")
        at += 8
        if length == 0 or length > 256:
            raise Refused(start + 4, "package name length %d outside 1 to 256" % length)
        if at + length > end:
            raise Refused(start + 4, "package name runs past %d" % end)
        if data[at + length - 1] != 0:
            raise Refused(at + length - 1, "package name without its zero")
        name = data[at:at + length - 1].split(b"\0")[0].decode("latin-1")
        out.append("package %d %r" % (index, name))
        at += length
    return at


def trailer(data, out):
    """The body's length; the trailer's lines go to out."""
    size = len(data)
    if size < HEADER_SIZE:
        raise Refused(0, "no header")
    version = data[6]
    out.append("header %s version %d" % (data[:HEADER_SIZE].hex(" "), version))
    if version == 2:
        length = word(data, size - 4, size, "trailer length") if size >= 12 else None
        if length is None or length > size - 12:
            raise Refused(max(size - 4, 0), "trailer length past the file")
        start = size - 4 - length
        lines = []
        count = word(data, start, size - 4, "run-time count")
        at = start + 4
        if count > (size - 4 - at) // 12:
            raise Refused(start, "run-time count %d past the trailer" % count)
        for _ in range(count):
            number = word(data, at, size - 4, "run-time record")
            kind = word(data, at + 4, size - 4, "run-time type")
            payload = word(data, at + 8, size - 4, "run-time length")
            line = "runtime %d type %d length %d" % (number, kind, payload)
            if kind == 7 and payload > 0:
                if at + 12 + payload > size - 4:
                    raise Refused(at + 8, "description runs past the trailer")
                line += " description %r" % data[at + 12:at + 12 + payload].decode("latin-1")
                at += payload
            at += 12
            lines.append(line)
        count = word(data, at, size - 4, "package count")
        if count > (size - 4 - at - 4) // 8:
            raise Refused(at, "package count %d past the trailer" % count)
        packages(data, at + 4, size - 4, count, lines)
        out.append("body offset 8 length %d" % (start - HEADER_SIZE))
        out.extend(lines)
        out.append("trailer offset %d length %d" % (start, length))
        return start - HEADER_SIZE
    if version == 1:
        if size < 16:
            raise Refused(max(size - 8, 0), "trailer length past the file")
        length, count = struct.unpack_from("<II", data, size - 8)
        if length > size - 16:
            raise Refused(size - 8, "trailer length past the file")
        start = size - 8 - length
        if count > length // 8:
            raise Refused(size - 4, "package count %d past the trailer" % count)
        lines = []
        packages(data, start, size - 8, count, lines)
        out.append("body offset 8 length %d" % (start - HEADER_SIZE))
        out.extend(lines)
        out.append("trailer offset %d length %d" % (start, length))
        return start - HEADER_SIZE
    out.append("body offset 8 length %d" % (size - HEADER_SIZE))
    return size - HEADER_SIZE


def body(data, length, types, out):
    end = HEADER_SIZE + length
    at = HEADER_SIZE
    for kind in types:
        value = word(data, at, end, "value")
        if kind == "i":
            out.append("value %d int %d" % (at, struct.unpack_from("<i", data, at)[0]))
        elif kind == "f":
            out.append("value %d float %r" % (at, struct.unpack_from("<f", data, at)[0]))
        elif kind == "r":
            out.append("value %d id 0x%08x" % (at, value))
        elif kind == "s":
            if value > end - at - 4:
                raise Refused(at, "string length %d past the body" % value)
            text = data[at + 4:at + 4 + value].split(b"\0")[0].decode("latin-1")
            out.append("value %d string %r" % (at, text))
            at += value
        else:
            raise ValueError("unknown type letter %r" % kind)
        at += 4


def dump(data, types):
    """The dump's lines; raises Refused (with the lines so far in .lines)."""
    out = []
    try:
        length = trailer(data, out)
        body(data, length, types, out)
    except Refused as refused:
        refused.lines = out
        raise
    out.append("end")
    return out


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: savedump.py FILE [TYPES]\n")
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    try:
        lines = dump(data, argv[2] if len(argv) == 3 else "")
    except Refused as refused:
        sys.stdout.write("".join(line + "\n" for line in refused.lines))
        sys.stderr.write("savedump: %s: offset %d: %s\n" % (argv[1], refused.offset, refused.message))
        return 1
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
