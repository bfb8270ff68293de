#!/usr/bin/env python3
"""Tests of roadnetdump.py on a writer-made road network: cut at every byte it
must name the offset of the record the cut falls in (the header while the
counts need more bytes than are left), and each corruption of a table the
record that holds it, listing the records before."""

import argparse
import importlib.util
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None

# Two crossings and a light crossing, two roads and three tracks (see
# roadnetwrite_test.py). Record offsets: header 0, crossing 0 at 20,
# crossing 1 at 54, light 0 at 83, roads at 187 and 288, tracks at 389, 503
# and 617, end of file 731; eight records of at least 24 bytes each.
DESCRIPTION = """network 5
size 4
crossing a 0 0 0
light b 50 0 0
crossing c 50 0 50
road ab a b 1 1
road bc b c 1 0
"""
STARTS = [20, 54, 83, 187, 288, 389, 503, 617]
END = 731


def put_u32(offset, value):
    return lambda data: data[:offset] + struct.pack("<I", value) + data[offset + 4:]


def put_f32(offset, value):
    return lambda data: data[:offset] + struct.pack("<f", value) + data[offset + 4:]


# (case, change, offset named, records listed before it)
CORRUPTIONS = [
    ("counts need more bytes", put_u32(16, 27), 0, 0),
    ("arm track 0", put_u32(24, 0), 20, 1),
    ("arm naming a road", put_u32(24, 4), 20, 1),
    ("arm past the elements", put_u32(24, 9), 20, 1),
    ("crossing path to arm 3 of 3", lambda d: d[:83 + 23] + b"\x02\x03" + d[83 + 25:], 83, 3),
    ("NaN centre", put_f32(83 + 88, float("nan")), 83, 3),
    ("road end naming a track", put_u32(187 + 4, 6), 187, 4),
    ("road without segments", put_u32(187 + 40, 0), 187, 4),
    ("segment length 0", put_f32(187 + 44 + 48, 0.0), 187, 4),
    ("track road naming a crossing", put_u32(389, 2), 389, 6),
    ("range track 3 of 3", put_u32(617 + 110, 3), 617, 8),
    ("track list in a circle", put_u32(503 + 4, 6), 187, 9),
]


class Dumper(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.folder = temp.name
        description = os.path.join(self.folder, "net.roads")
        self.network = os.path.join(self.folder, "net.bin")
        with open(description, "w") as f:
            f.write(DESCRIPTION)
        result = subprocess.run([ARGS.roadnetwrite, description, self.network],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.network, "rb") as f:
            self.good = f.read()
        self.assertEqual(len(self.good), END)

    def dump(self, data):
        path = os.path.join(self.folder, "bad.bin")
        with open(path, "wb") as f:
            f.write(data)
        result = subprocess.run([sys.executable, ARGS.roadnetdump, path],
                                capture_output=True, text=True)
        return path, result

    def test_whole_file_lists_every_record(self):
        path, result = self.dump(self.good)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        lines = result.stdout.splitlines()
        starts = [int(line.split(" offset ")[1].split()[0]) for line in lines
                  if " offset " in line and not line.startswith("end")]
        self.assertEqual(starts, STARTS)
        self.assertEqual(lines[-1], "end offset %d" % END)

    def test_cut_file_names_the_record_the_cut_falls_in(self):
        # Every cut through the dumper's own reader, a few also through its command.
        spec = importlib.util.spec_from_file_location("roadnetdump", ARGS.roadnetdump)
        dumper = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(dumper)
        for length in range(END):
            with self.subTest(length=length):
                if length < 20 or length - 20 < 24 * len(STARTS):
                    offset = 0
                else:
                    offset = [s for s, e in zip(STARTS, STARTS[1:] + [END]) if e > length][0]
                network = dumper.Network(self.good[:length])
                with self.assertRaises(dumper.Refused):
                    network.parse()
                self.assertEqual(network.record_start, offset)
                if length % 100 == 0:
                    path, result = self.dump(self.good[:length])
                    self.assertEqual(result.returncode, 1)
                    self.assertTrue(result.stderr.startswith(
                        "roadnetdump: %s: offset %d: " % (path, offset)), result.stderr)

    def test_each_corruption_is_named_by_its_record(self):
        for case, change, offset, listed in CORRUPTIONS:
            with self.subTest(case=case):
                path, result = self.dump(change(self.good))
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.startswith(
                    "roadnetdump: %s: offset %d: " % (path, offset)), result.stderr)
                records = [line for line in result.stdout.splitlines()
                           if not line.startswith(" ")]
                self.assertEqual(len(records), listed, result.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--roadnetwrite", "--roadnetdump"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
