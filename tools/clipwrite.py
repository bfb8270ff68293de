#!/usr/bin/env python3
"""clipwrite: writes an animation clip file from a clip source.

    clipwrite.py SOURCE SKELETON OUTPUT

SKELETON is the skeleton text file (of skeletonwrite.py) whose bones the clip
is written for: a channel's positions are stored as multiples of the length
of its bone's position, so the source gives them in render units and the
writer divides by that length (a channel without a bone of its name, or on a
bone of length 0, keeps them as given).

The source, one statement a line; "#" starts a comment:
    times T0 T1 ...          the key times in seconds (once, before any channel)
    channel NAME             starts a channel; its keys follow
    key AX AY AZ ANGLE X Y Z one key: the rotation as an axis and an angle in
                             degrees, the position in render units
Every channel needs one key per key time.

The file, little-endian 32-bit words: the channel count N; per channel the
key count K and K keys of eight floats (time, rotation quaternion x, y, z, w,
position x, y, z); then the N channel names, each followed by LF. A faulty
source ends the run with status 1 and "clipwrite: SOURCE:LINE: ..." on
standard error, and no file is written.
"""

import math
import struct
import sys


class Refused(Exception):
    pass


def bone_lengths(text):
    """Name -> length of the position in render units, for each whole bone of
    a skeleton text file (the first bone of a name wins)."""
    lines = text.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    lengths = {}
    for first in range(0, len(lines) - len(lines) % 9, 9):
        name = lines[first].rstrip(b"\r").decode("latin-1")
        position = [float(v) * 0.1 for v in lines[first + 5].decode("latin-1").split(",")]
        lengths.setdefault(name, math.sqrt(sum(v * v for v in position)))
    return lengths


def numbers(words, count, number):
    if len(words) != count:
        raise Refused("%d: %d numbers expected" % (number, count))
    try:
        values = [float(w) for w in words]
    except ValueError:
        raise Refused("%d: not a number" % number)
    if not all(math.isfinite(v) for v in values):
        raise Refused("%d: not a finite number" % number)
    return values


def parse_source(text):
    times = None
    channels = []
    for number, raw in enumerate(text.splitlines(), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        word, rest = words[0], words[1:]
        if word == "times":
            if times is not None or channels:
                raise Refused("%d: times come once, before the channels" % number)
            times = numbers(rest, len(rest), number)
        elif word == "channel":
            if times is None:
                raise Refused("%d: a channel before the times" % number)
            if len(rest) != 1:
                raise Refused("%d: a channel has one name" % number)
            channels.append((rest[0], [], number))
        elif word == "key":
            if not channels:
                raise Refused("%d: a key outside a channel" % number)
            values = numbers(rest, 7, number)
            axis = values[0:3]
            size = math.sqrt(sum(v * v for v in axis))
            if size == 0.0:
                raise Refused("%d: a rotation axis of length 0" % number)
            half = math.radians(values[3]) / 2.0
            quaternion = [v / size * math.sin(half) for v in axis] + [math.cos(half)]
            channels[-1][1].append((quaternion, values[4:7]))
        else:
            raise Refused("%d: unknown statement %s" % (number, word))
    if times is None:
        raise Refused("1: no times")
    for name, keys, number in channels:
        if len(keys) != len(times):
            raise Refused("%d: channel %s has %d keys for %d times"
                          % (number, name, len(keys), len(times)))
    return times, channels


def clip_bytes(times, channels, lengths):
    out = bytearray(struct.pack("<i", len(channels)))
    for name, keys, _ in channels:
        length = lengths.get(name, 0.0)
        scale = 1.0 / length if length > 0.0 else 1.0
        out += struct.pack("<i", len(keys))
        for time, (quaternion, position) in zip(times, keys):
            out += struct.pack("<8f", time, *quaternion, *(v * scale for v in position))
    for name, _, _ in channels:
        out += name.encode("ascii") + b"\n"
    return bytes(out)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: clipwrite.py SOURCE SKELETON OUTPUT\n")
        return 2
    source, skeleton, output = argv[1], argv[2], argv[3]
    try:
        with open(source, encoding="ascii") as f:
            times, channels = parse_source(f.read())
        with open(skeleton, "rb") as f:
            lengths = bone_lengths(f.read())
    except OSError as e:
        sys.stderr.write("clipwrite: %s: %s\n" % (e.filename, e.strerror))
        return 1
    except (UnicodeDecodeError, ValueError, IndexError):
        sys.stderr.write("clipwrite: %s: not a clip source with its skeleton\n" % source)
        return 1
    except Refused as e:
        sys.stderr.write("clipwrite: %s:%s\n" % (source, e))
        return 1
    with open(output, "wb") as f:
        f.write(clip_bytes(times, channels, lengths))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
