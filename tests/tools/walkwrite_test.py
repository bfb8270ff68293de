#!/usr/bin/env python3
"""Tests of walkwrite: the walk data of small descriptions, decoded again from
the "key;text" lines, and a table of faulty descriptions, each refused with
"<description>:<line>: <message>", status 1 and no output."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None

# Two 10 x 10 m rooms round (0, 0) and (10, 0), joined by a doorway at x = 5;
# the first written clockwise (its corners are turned round), on a slope.
ROOMS = """network 1        # west room
origin 0 0
plane 0.5 0 2
corner -5 -5
corner -5 5
corner 5 5 door 2
corner 5 -5
neighbours 2

network 2
origin 10 0
corner 5 -5
corner 15 -5
corner 15 5
corner 5 5 door 1
neighbours 1 2 1
"""

# (case, description, line, message)
FAULTS = [
    ("unknown statement", "network 1\nbogus 1\n", 2, 'unknown statement "bogus"'),
    ("before a network", "corner 1 2\n", 1, '"corner" before any network'),
    ("bad key", "network x\n", 1, 'bad key "x"'),
    ("network twice", "network 1\ncorner 0 0\ncorner 1 0\ncorner 0 1\nnetwork 1\n", 5,
     "network 1 given twice"),
    ("bad number", "network 1\norigin 1 y\n", 2, 'bad number "y"'),
    ("origin twice", "network 1\norigin 1 2\norigin 1 2\n", 3, '"origin" given twice'),
    ("plane short", "network 1\nplane 1 2\n", 2, '"plane" needs A, B and C'),
    ("corner short", "network 1\ncorner 1\n", 2,
     '"corner" needs X and Z, and "door KEY" for a doorway'),
    ("door into -1", "network 1\ncorner 1 1 door -1\n", 2, "a doorway cannot lead into key -1"),
    ("two corners", "network 4\ncorner 0 0\ncorner 1 0\n", 1, "network 4 needs at least 3 corners"),
    ("repeated corner", "network 1\ncorner 0 0\ncorner 0 0\ncorner 1 1\n", 3,
     "corner repeats the corner before it"),
    ("no area", "network 2\ncorner 0 0\ncorner 1 0\ncorner 2 0\n", 1, "network 2 has no area"),
    ("too large", "network 3\n" + "".join("corner %d %d\n" % (i, (i * i) % 7) for i in range(60))
     + "corner 30 -40\n", 1, "network 3 is too large: 2514 characters, at most 2048"),
]


def decode(text):
    """The bytes of a walk text after its eight leading letters."""
    letters = text[8:]
    return bytes((ord(letters[i]) - 65) << 4 | (ord(letters[i + 1]) - 65)
                 for i in range(0, len(letters) - 1, 2))


def walk_data(data):
    origin_x, origin_z, a, b, c, n = struct.unpack_from("<5fI", data, 0)
    edges = [struct.unpack_from("<4fi", data, 24 + 20 * i) for i in range(n)]
    (m,) = struct.unpack_from("<I", data, 24 + 20 * n)
    keys = list(struct.unpack_from("<%di" % m, data, 28 + 20 * n))
    assert len(data) == 28 + 20 * n + 4 * m
    return (origin_x, origin_z, a, b, c), edges, keys


class Writer(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.folder = temp.name

    def write(self, text):
        path = os.path.join(self.folder, "rooms.walks")
        with open(path, "w") as f:
            f.write(text)
        output = os.path.join(self.folder, "rooms.txt")
        result = subprocess.run([ARGS.walkwrite, path, output], capture_output=True, text=True)
        return result, path, output

    def test_rooms_give_local_edges_with_a_positive_area(self):
        result, _, output = self.write(ROOMS)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with open(output) as f:
            lines = f.read().splitlines()
        self.assertEqual([line.split(";")[0] for line in lines], ["1", "2"])
        for line in lines:
            self.assertTrue(line.split(";")[1].startswith("AAAAAAAA"))
            self.assertLessEqual(len(line), 2048)
        head, edges, keys = walk_data(decode(lines[0].split(";")[1]))
        self.assertEqual(head, (0.0, 0.0, 0.5, 0.0, 2.0))
        # Turned round: the doorway still lies on x = 5, now from (5, -5).
        self.assertEqual(edges, [(-5.0, -5.0, 5.0, -5.0, -1), (5.0, -5.0, 5.0, 5.0, 2),
                                 (5.0, 5.0, -5.0, 5.0, -1), (-5.0, 5.0, -5.0, -5.0, -1)])
        self.assertEqual(keys, [1, 2])
        area = sum((z1 + z2) * (x1 - x2) / 2 for x1, z1, x2, z2, _ in edges)
        self.assertEqual(area, 100.0)
        head, edges, keys = walk_data(decode(lines[1].split(";")[1]))
        self.assertEqual(head[:2], (10.0, 0.0))
        self.assertEqual(edges[0], (-5.0, -5.0, 5.0, -5.0, -1))
        self.assertEqual(edges[3], (-5.0, 5.0, -5.0, -5.0, 1))
        self.assertEqual(keys, [2, 1])

    def test_each_fault_names_its_line_and_writes_nothing(self):
        for case, text, line, message in FAULTS:
            with self.subTest(case=case):
                output = os.path.join(self.folder, "rooms.txt")
                with open(output, "w") as f:
                    f.write("stale")
                result, path, output = self.write(text)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "%s:%d: %s\n" % (path, line, message))
                self.assertFalse(os.path.exists(output))

    def test_a_missing_description_is_refused(self):
        output = os.path.join(self.folder, "out.txt")
        missing = os.path.join(self.folder, "none.walks")
        result = subprocess.run([ARGS.walkwrite, missing, output], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "%s: cannot read the description\n" % missing)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--walkwrite", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
