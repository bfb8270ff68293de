#!/usr/bin/env python3
"""Tests of roadnetwrite: the records it derives from a small description (read
back with roadnetdump.py), its --list text, and a table of faulty
descriptions, each refused with "<description>:<line>: <message>", status 1
and no output."""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None

# Crossing a at the origin, light crossing b 50 m east of it, crossing c 50 m
# south of b (+z); road ab with a track each way, road bc one-way towards c.
# Tracks begin and end 4 m from the centres, 1.75 m right of the centre line.
SMALL = """network 5
size 4
crossing a 0 0 0   # a comment
light b 50 0 0

crossing c 50 0 50
road ab a b 1 1
road bc b c 1 0
"""

LIST = """crossing a 2;5,0
crossing c 2;5,1
light b 3;5,0
arm b 0 0 46.00 0.00 -1.75
arm b 1 0 48.25 0.00 4.00
arm b 2 1 46.00 0.00 1.75
road ab 1;5,0
road bc 1;5,1
"""

# (case, description, line, message)
FAULTS = [
    ("unknown statement", "network 1\nbogus 1\n", 2, 'unknown statement "bogus"'),
    ("bad coordinate", "crossing a 1 x 2\n", 1, 'bad coordinate "x"'),
    ("missing centre", "crossing a 1 2\n", 1, '"crossing" needs a name and a centre'),
    ("crossing twice", "crossing a 0 0 0\nlight a 9 0 9\n", 2, 'crossing "a" given twice'),
    ("unknown road end", "crossing a 0 0 0\nroad r a b 1 1\n", 2,
     'road "r" names an unknown crossing "b"'),
    ("road to itself", "crossing a 0 0 0\nroad r a a 1 1\n", 2,
     'road "r" joins a crossing to itself'),
    ("road twice", "grid g 2 1 50\nroad g_0_0_x g_0_0 g_1_0 1 1\n", 2,
     'road "g_0_0_x" given twice'),
    ("too many tracks", "crossing a 0 0 0\ncrossing b 50 0 0\nroad r a b 65 1\n", 3,
     'bad track count "65"'),
    ("road too short", "size 6\ncrossing a 0 0 0\ncrossing b 12 0 0\nroad r a b 1 1\n", 4,
     'road "r" is too short for the crossing size'),
    ("bad via point", "crossing a 0 0 0\ncrossing b 50 0 0\nroad r a b 1 1 via 25,0\n", 3,
     'bad point "25,0"'),
    ("bad flag", "crossing a 0 0 0\ncrossing b 50 0 0\nroad r a b 1 1 flag x\n", 3,
     'bad flag index "x"'),
    ("network twice", "network 1\nnetwork 2\n", 2, '"network" given twice'),
    ("size of 0", "size 0\n", 1, '"size" needs a length above 0'),
    ("grid light outside", "grid g 2 2 50 light 2,0\n", 1, 'bad grid crossing "2,0"'),
    ("alter unknown road", "grid g 2 2 50\nalter g_0_0_y flag 1\n", 2, 'unknown road "g_0_0_y"'),
    ("turn without a path", "grid g 2 2 50\nturn g_1_1 g_0_0_x g_0_0_z\n", 2,
     'no crossing path from "g_0_0_x" to "g_0_0_z" at "g_1_1"'),
    ("turn at an unknown crossing", "grid g 2 2 50\nturn h g_0_0_x g_0_0_z\n", 2,
     'unknown crossing "h"'),
]


class Writer(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.folder = temp.name

    def description(self, text, name="net.roads"):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def write(self, text):
        output = os.path.join(self.folder, "net.bin")
        result = subprocess.run([ARGS.roadnetwrite, self.description(text), output],
                                capture_output=True, text=True)
        return result, output

    def dump(self, path):
        result = subprocess.run([sys.executable, ARGS.roadnetdump, path],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()

    def test_small_description_gives_its_records(self):
        result, output = self.write(SMALL)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        lines = self.dump(output)
        self.assertEqual(lines[0], "network 5 crossings 2 lights 1 roads 2 tracks 3")
        # Arms by angle round each centre: the light crossing's outgoing arm of
        # ab, outgoing arm of bc, incoming arm of ab; one path, a right turn
        # from the incoming arm onto bc, stored from its to-arm.
        light = lines.index("light 0 offset 83 arms 3 paths 1 centre 50 0 0 extra 0")
        self.assertEqual(lines[light + 1:light + 6], [
            "  arm 0 track 7 end 0",
            "  arm 1 track 8 end 0",
            "  arm 2 track 6 end 1",
            "  path 0 from 2 to 1 priority 20 flag 0",
            "    segment 48.25 0 4 46 0 1.75 -0 -0 -3.1819806 -3.1819806 -0 -0 3.4587805 "
            "3.4587805 1",
        ])
        # Centre lines from end B's centre to end A's; track paths from the
        # stop point back to the entry; the range index in order of low x.
        self.assertIn("road 0 offset 187 first 6 a 1 b 3 point1 0 0 0 point2 50 0 0 flag 0 "
                      "segments 1", lines)
        self.assertIn("  segment 50 0 0 0 0 0 -1 0 0 -0 0 -1 50 50 0", lines)
        self.assertIn("track 1 offset 503 road 4 next 0 direction 1 entry 46 0 -1.75 "
                      "stop 4 0 -1.75 value 0 endarm 0 low 4 high 46 range 1 segments 1", lines)
        self.assertIn("  segment 4 0 -1.75 46 0 -1.75 1 0 0 -0 0 1 42 42 0", lines)
        self.assertEqual(lines[-1], "end offset 731")

    def test_list_prints_the_road_object_texts(self):
        result = subprocess.run([ARGS.roadnetwrite, "--list", self.description(SMALL)],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(result.stdout, LIST)

    def test_grid_turns_and_curves(self):
        text = ("network 3\ngrid g 3 2 60 tracks 2 1 light 1,0\nalter g_0_0_x flag -2 via 30,0,-8\n"
                "turn g_1_0 g_0_0_x g_1_0_x priority 45 flag 6\n")
        result, output = self.write(text)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = self.dump(output)
        # 6 crossings (one a light crossing), 7 roads of 3 tracks each.
        self.assertEqual(lines[0], "network 3 crossings 5 lights 1 roads 7 tracks 21")
        roads = [line for line in lines if line.startswith("road ")]
        self.assertTrue(roads[0].endswith(" flag -2 segments 2"), roads[0])
        self.assertIn(" priority 45 flag 6", "\n".join(lines))
        lows = [float(line.split(" low ")[1].split()[0]) for line in lines
                if line.startswith("track ")]
        self.assertEqual(lows, sorted(lows))

    def test_each_fault_names_its_line_and_writes_nothing(self):
        for case, text, line, message in FAULTS:
            with self.subTest(case=case):
                path = self.description(text)
                output = os.path.join(self.folder, "stale.bin")
                with open(output, "wb") as f:
                    f.write(b"stale")
                result = subprocess.run([ARGS.roadnetwrite, path, output],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "%s:%d: %s\n" % (path, line, message))
                self.assertFalse(os.path.exists(output))
                listed = subprocess.run([ARGS.roadnetwrite, "--list", path],
                                        capture_output=True, text=True)
                self.assertEqual((listed.returncode, listed.stdout), (1, ""))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--roadnetwrite", "--roadnetdump"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
