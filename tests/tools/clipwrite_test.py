#!/usr/bin/env python3
"""Tests of clipwrite.py: the little-endian words of a clip (counts, each
channel's keys with the shared times, rotations from axis and angle, positions
over the bone lengths of the skeleton file), the names after the blocks, and a
table of faulty sources, each refused with "clipwrite: <source>:<line>:
<message>", status 1 and no file."""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None

# Bone "Arm" is 20 cm = 2 render units long; "Hand" has length 0.
SKELETON = ("Arm\r\n-1\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n0,20,0\r\n-1, 1\r\n-1, 1\r\n-1, 1\r\n"
            "Hand\r\n0\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n0,0,0\r\n-1, 1\r\n-1, 1\r\n-1, 1\r\n")

SOURCE = """times 0 0.5
channel Arm
key 0 0 2 90    1 2 3
key 1 0 0 0     0 4 0
channel Hand    # length 0: kept as given
key 0 1 0 180   5 6 7
key 0 1 0 180   5 6 7
channel Nobody
key 1 1 1 0     8 9 10
key 1 1 1 0     8 9 10
"""

# (case, source, line, message)
FAULTS = [
    ("no times", "channel A\n", 1, "a channel before the times"),
    ("times twice", "times 0\ntimes 1\n", 2, "times come once, before the channels"),
    ("key outside a channel", "times 0\nkey 1 0 0 0 0 0 0\n", 2, "a key outside a channel"),
    ("short key", "times 0\nchannel A\nkey 1 0 0 0 0 0\n", 3, "7 numbers expected"),
    ("zero axis", "times 0\nchannel A\nkey 0 0 0 10 0 0 0\n", 3, "a rotation axis of length 0"),
    ("missing key", "times 0 1\nchannel A\nkey 1 0 0 0 0 0 0\n", 2,
     "channel A has 1 keys for 2 times"),
    ("unknown word", "times 0\nloop\n", 2, "unknown statement loop"),
    ("empty source", "", 1, "no times"),
]


class ClipWrite(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = self.temp.name
        self.skeleton = os.path.join(self.folder, "arm.skeleton")
        with open(self.skeleton, "wb") as f:
            f.write(SKELETON.encode("ascii"))

    def tearDown(self):
        self.temp.cleanup()

    def run_writer(self, source):
        path = os.path.join(self.folder, "clip.txt")
        with open(path, "w") as f:
            f.write(source)
        output = os.path.join(self.folder, "out.clip")
        result = subprocess.run([sys.executable, ARGS.clipwrite, path, self.skeleton, output],
                                capture_output=True, text=True)
        return path, output, result

    def test_channels_keys_and_names_in_little_endian_words(self):
        _, output, result = self.run_writer(SOURCE)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output, "rb") as f:
            data = f.read()
        self.assertEqual(struct.unpack_from("<i", data, 0), (3,))
        at = 4
        keys = []
        for _ in range(3):
            self.assertEqual(struct.unpack_from("<i", data, at), (2,))
            at += 4
            keys.append([struct.unpack_from("<8f", data, at + 32 * k) for k in range(2)])
            at += 64
        self.assertEqual(data[at:], b"Arm\nHand\nNobody\n")
        half = math.sqrt(0.5)
        expected = (0.0, 0.0, 0.0, half, half, 0.5, 1.0, 1.5)
        for got, want in zip(keys[0][0], expected):
            self.assertAlmostEqual(got, want, places=6)
        self.assertEqual(keys[0][1][0], 0.5)
        self.assertEqual(keys[0][1][1:5], (0.0, 0.0, 0.0, 1.0))
        self.assertEqual(keys[1][0][5:8], (5.0, 6.0, 7.0))
        self.assertEqual(keys[2][1][5:8], (8.0, 9.0, 10.0))

    def test_faulty_sources_are_refused_without_a_file(self):
        for case, source, line, message in FAULTS:
            with self.subTest(case):
                path, output, result = self.run_writer(source)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "clipwrite: %s:%d: %s\n" % (path, line, message))
                self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--clipwrite", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
