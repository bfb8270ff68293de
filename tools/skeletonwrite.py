#!/usr/bin/env python3
"""skeletonwrite: writes a skeleton text file from a skeleton source.

    skeletonwrite.py SOURCE OUTPUT

The source has one bone a line, in the order the file gets them; "#" starts a
comment, and empty lines are skipped:
    NAME PARENT YAW PITCH ROLL X Y Z [XMIN XMAX YMIN YMAX ZMIN ZMAX]
NAME is one word; PARENT the index of the parent bone in this order, -1 for a
root (written as it is: the writer checks no hierarchy); YAW, PITCH and ROLL
the bone's rotation relative to its parent in degrees, as the rotation
Ry(yaw) Rx(pitch) Rz(roll) on column vectors; X, Y, Z its position in the
parent's axes in centimetres; the optional limits the joint limits about x, y
and z in degrees (a minimum above its maximum is a range through 180). A bone
without limits gets -180 to 180 about every axis.

The file has nine lines a bone, each ended by CR LF: the name; the parent;
the three rows of the rotation in the renderer's row-vector convention (the
columns of the matrix above: each row one axis of the bone); the position in
centimetres; the limits about x, y and z in radians as "MIN, MAX". Numbers
are written in plain fixed notation with six decimals (no exponent). A
faulty source ends the run with status 1 and "skeletonwrite: SOURCE:LINE:
..." on standard error, and no file is written.
"""

import math
import sys


class Refused(Exception):
    pass


def rotation_rows(yaw, pitch, roll):
    """The rows of the row-vector matrix of Ry(yaw) Rx(pitch) Rz(roll): the
    columns of that column-vector matrix."""
    def ry(a):
        c, s = math.cos(a), math.sin(a)
        return [[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]]

    def rx(a):
        c, s = math.cos(a), math.sin(a)
        return [[1.0, 0.0, 0.0], [0.0, c, -s], [0.0, s, c]]

    def rz(a):
        c, s = math.cos(a), math.sin(a)
        return [[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]]

    def product(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    m = product(product(ry(yaw), rx(pitch)), rz(roll))
    return [[m[r][c] for r in range(3)] for c in range(3)]


def fixed(value):
    text = "%.6f" % value
    return "0.000000" if text == "-0.000000" else text


def parse_source(text):
    bones = []
    for number, raw in enumerate(text.splitlines(), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        if len(words) not in (8, 14):
            raise Refused("%d: a bone has 8 fields, or 14 with limits" % number)
        try:
            parent = int(words[1])
            values = [float(w) for w in words[2:]]
        except ValueError:
            raise Refused("%d: not a number" % number)
        if not all(math.isfinite(v) for v in values):
            raise Refused("%d: not a finite number" % number)
        bones.append((words[0], parent, values))
    return bones


def skeleton_text(bones):
    lines = []
    for name, parent, values in bones:
        yaw, pitch, roll = (math.radians(v) for v in values[0:3])
        lines.append(name)
        lines.append("%d" % parent)
        for row in rotation_rows(yaw, pitch, roll):
            lines.append(",".join(fixed(v) for v in row))
        lines.append(",".join(fixed(v) for v in values[3:6]))
        limits = values[6:] if len(values) > 6 else [-180.0, 180.0] * 3
        for axis in range(3):
            low, high = limits[2 * axis], limits[2 * axis + 1]
            lines.append("%s, %s" % (fixed(math.radians(low)), fixed(math.radians(high))))
    return "".join(line + "\r\n" for line in lines)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: skeletonwrite.py SOURCE OUTPUT\n")
        return 2
    source, output = argv[1], argv[2]
    try:
        with open(source, encoding="ascii") as f:
            bones = parse_source(f.read())
    except OSError as e:
        sys.stderr.write("skeletonwrite: %s: %s\n" % (source, e.strerror))
        return 1
    except UnicodeDecodeError:
        sys.stderr.write("skeletonwrite: %s: not ASCII text\n" % source)
        return 1
    except Refused as e:
        sys.stderr.write("skeletonwrite: %s:%s\n" % (source, e))
        return 1
    with open(output, "wb") as f:
        f.write(skeleton_text(bones).encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
