#!/usr/bin/env python3
"""Tests of rpkdump.py on a writer-made package of known layout: its listing,
its data extraction, and a table of corruptions, each of which must end the
dump with status 1 naming the byte offset of the part that does not fit."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None

# Layout of the package written from MANIFEST (offsets in bytes):
#   0 header, 8 c1, 12 c2, 16 dependency record 1 (name at 20),
#   80 directory size, 84 entry count, 88 two spare words,
#   96 entry 1 (23 + alias "Abc" 4: its alias at 119, to 123),
#   123 entry 2 (instance: 23 + bounds 48 from 146, to 194),
#   194 entry 3 (23 + alias "m" 2: its alias length at 216, to 219 = directory end),
#   219 data "x\0", 221 "yz\0", 224 "w\0", 226 end of file.
MANIFEST = """depend dep.rpk
entry 1 tgame 0 name=Abc data=text:x
entry 2 igame 1:1 bounds=1,2,3,0.5,0.25,8 data=text:yz
entry 3 mesh 0 name=m data=text:w
"""

LISTING = """header 52 50 41 4b 00 02 00 00
counts c1=1 c2=0
dependency 1 first=0x00000000 name="dep.rpk" last=0x00000000
directory size=123 count=3 spare=0x00000000,0x00000000
entry 0x00000060 parent=0x00000000 id=0x00000001 type=TGAME flags=0x00 spare=0x00000000 data=0x000000db,2 alias="Abc"
entry 0x0000007b parent=0x00010001 id=0x00000002 type=IGAME flags=0x01 spare=0x00000000 data=0x000000dd,3 alias=none bounds=1,2,3,0.5,0.25,8
entry 0x000000c2 parent=0x00000000 id=0x00000003 type=MESH flags=0x00 spare=0x00000000 data=0x000000e0,2 alias="m"
"""


def cut(size):
    return lambda data: data[:size]


def put_u32(offset, value):
    return lambda data: data[:offset] + struct.pack("<I", value) + data[offset + 4:]


def put_bytes(offset, raw):
    return lambda data: data[:offset] + raw + data[offset + len(raw):]


# (case, change to the good file, offset the dumper must name)
CORRUPTIONS = [
    ("cut inside the header magic", cut(5), 0),
    ("cut inside c1", cut(10), 8),
    ("cut inside c2", cut(14), 12),
    ("cut inside the dependency table", cut(50), 16),
    ("cut inside the directory header", cut(85), 80),
    ("cut inside the directory", cut(150), 80),
    ("cut inside a data block", cut(223), 123 + 14),
    ("c1 beyond the file", put_u32(8, 0xFFFFFFFF), 208),
    ("c2 beyond the file", put_u32(12, 1000), 208),
    ("directory size beyond the file", put_u32(80, 1000), 80),
    ("entry count beyond the directory", put_u32(84, 4), 219),
    ("entry count short of the directory", put_u32(84, 2), 194),
    ("data offset beyond the file", put_u32(96 + 14, 0xFFFFFF00), 96 + 14),
    ("data length beyond the file", put_u32(96 + 18, 8), 96 + 14),
    ("data offset and length wrapping 32 bits", put_bytes(96 + 14, struct.pack("<II", 0xFFFFFFF0, 0x20)), 96 + 14),
    ("alias length past the directory", put_bytes(216, b"\x05"), 216),
    ("alias length far past the directory", put_bytes(216, b"\xff"), 216),
    ("alias without a NUL", put_bytes(122, b"d"), 119),
    ("dependency name without a NUL", put_bytes(20, b"a" * 56), 20),
    ("instance flag on the last entry", put_bytes(194 + 9, b"\x01"), 219),
]


class Dumper(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.folder = temp.name
        manifest = os.path.join(self.folder, "known.manifest")
        self.package = os.path.join(self.folder, "known.rpk")
        with open(manifest, "w") as f:
            f.write(MANIFEST)
        result = subprocess.run([ARGS.rpkwrite, manifest, self.package], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.package, "rb") as f:
            self.good = f.read()
        self.assertEqual(len(self.good), 226)

    def dump(self, path, *extra):
        return subprocess.run([sys.executable, ARGS.rpkdump, path, *extra], capture_output=True)

    def test_listing_of_a_known_package(self):
        result = self.dump(self.package)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode(), LISTING)

    def test_data_of_one_entry_is_written_raw(self):
        for rid, expected in (("1", b"x\0"), ("0x2", b"yz\0"), ("3", b"w\0")):
            with self.subTest(id=rid):
                result = self.dump(self.package, "--data", rid)
                self.assertEqual((result.returncode, result.stdout), (0, expected))
        result = self.dump(self.package, "--data", "4")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), "rpkdump: %s: no entry with id 0x00000004\n" % self.package)

    def test_each_corruption_is_named_by_its_offset(self):
        for case, change, offset in CORRUPTIONS:
            with self.subTest(case=case):
                bad = os.path.join(self.folder, "bad.rpk")
                with open(bad, "wb") as f:
                    f.write(change(self.good))
                for extra in ((), ("--data", "1")):
                    result = self.dump(bad, *extra)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stdout, b"")
                    self.assertTrue(result.stderr.decode().startswith(
                        "rpkdump: %s: offset %d: " % (bad, offset)), result.stderr)

    def test_unknown_type_numbers_and_spare_bytes_are_shown_not_refused(self):
        changed = put_bytes(96 + 8, b"\x63")(put_u32(96 + 10, 0xABCD)(put_bytes(146 + 24, b"\x07")(self.good)))
        bad = os.path.join(self.folder, "odd.rpk")
        with open(bad, "wb") as f:
            f.write(changed)
        result = self.dump(bad)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.decode().splitlines()
        self.assertIn(" type=99 flags=0x00 spare=0x0000abcd ", lines[4])
        self.assertTrue(lines[5].endswith(" boundspare=07" + "00" * 23), lines[5])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--rpkwrite", "--rpkdump", "--fixtures", "--sources"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
