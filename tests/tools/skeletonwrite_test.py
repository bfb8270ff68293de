#!/usr/bin/env python3
"""Tests of skeletonwrite.py: the nine CR LF lines of each bone (orthonormal
rotation rows, centimetres, limits in radians, fixed notation throughout) and
a table of faulty sources, each refused with "skeletonwrite: <source>:<line>:
<message>", status 1 and no file."""

import argparse
import math
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None

SOURCE = """# two bones
Root  -1   90 0 0    0 100 0
Arm    0   0 30 45   12.5 0 -3   -90 90 -10 10 170 -170
"""

# (case, source, line, message)
FAULTS = [
    ("too few fields", "A -1 0 0 0 1 2\n", 1, "a bone has 8 fields, or 14 with limits"),
    ("limits cut short", "A -1 0 0 0 1 2 3 -1 1\n", 1, "a bone has 8 fields, or 14 with limits"),
    ("parent not a number", "\nA x 0 0 0 1 2 3\n", 2, "not a number"),
    ("angle not finite", "A -1 nan 0 0 1 2 3\n", 1, "not a finite number"),
]


class SkeletonWrite(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = self.temp.name

    def tearDown(self):
        self.temp.cleanup()

    def run_writer(self, source):
        path = os.path.join(self.folder, "bones.txt")
        with open(path, "w") as f:
            f.write(source)
        output = os.path.join(self.folder, "bones.skeleton")
        result = subprocess.run([sys.executable, ARGS.skeletonwrite, path, output],
                                capture_output=True, text=True)
        return path, output, result

    def test_bones_become_nine_crlf_lines_of_rows_centimetres_and_limits(self):
        _, output, result = self.run_writer(SOURCE)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output, "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\r\n"))
        lines = data.decode("ascii").split("\r\n")[:-1]
        self.assertEqual(len(lines), 18)
        self.assertNotIn("\n", "".join(lines))
        self.assertNotIn("e", "".join(lines[2:9] + lines[11:18]))
        self.assertEqual(lines[0:2], ["Root", "-1"])
        # Yaw 90 turns x onto -z: the bone's x row.
        self.assertEqual(lines[2:6], ["0.000000,0.000000,-1.000000", "0.000000,1.000000,0.000000",
                                      "1.000000,0.000000,0.000000", "0.000000,100.000000,0.000000"])
        self.assertEqual(lines[6], "-3.141593, 3.141593")
        self.assertEqual(lines[9:11], ["Arm", "0"])
        rows = [[float(v) for v in line.split(",")] for line in lines[11:14]]
        for i in range(3):
            for j in range(3):
                dot = sum(rows[i][k] * rows[j][k] for k in range(3))
                self.assertAlmostEqual(dot, 1.0 if i == j else 0.0, places=5)
        self.assertEqual(lines[14], "12.500000,0.000000,-3.000000")
        self.assertEqual(lines[15], "%.6f, %.6f" % (-math.pi / 2, math.pi / 2))
        self.assertEqual(lines[17], "%.6f, %.6f" % (math.radians(170), math.radians(-170)))

    def test_faulty_sources_are_refused_without_a_file(self):
        for case, source, line, message in FAULTS:
            with self.subTest(case):
                path, output, result = self.run_writer(source)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr,
                                 "skeletonwrite: %s:%d: %s\n" % (path, line, message))
                self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--skeletonwrite", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
