#!/usr/bin/env python3
"""Tests of savewrite and savedump.py: the format's 45-byte example written
from its manifest and dumped, the forced fields and cuts of damaged files,
savewrite's refusals, and savedump.py naming the offset of each damage."""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None

EXAMPLE = bytes.fromhex("53444154 00010200 2A000000 05000100 00000000 01000000"
                        " 01000000 09000000") + b"cars.rpk\0" + bytes.fromhex("19000000")

EXAMPLE_DUMP = """header 53 44 41 54 00 01 02 00 version 2
body offset 8 length 8
package 1 'cars.rpk'
trailer offset 16 length 25
value 8 int 42
value 12 id 0x00010005
end
"""

RUNTIME = """int 7
float 2.5
string a\\sb
runtime 1 5
runtime 2 7 text=sourcefile\\sx.tga
package 1 cars.rpk
"""


class Tools(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.folder = temp.name

    def write(self, manifest):
        """savewrite's result, its output bytes (None when there is none)
        and its standard error."""
        source = os.path.join(self.folder, "save.manifest")
        output = os.path.join(self.folder, "save.sav")
        with open(source, "w") as f:
            f.write(manifest)
        result = subprocess.run([ARGS.savewrite, source, output], capture_output=True, text=True)
        data = None
        if os.path.exists(output):
            with open(output, "rb") as f:
                data = f.read()
        return result.returncode, data, result.stderr

    def dump(self, data, types=""):
        path = os.path.join(self.folder, "dump.sav")
        with open(path, "wb") as f:
            f.write(data)
        command = [sys.executable, ARGS.savedump, path] + ([types] if types else [])
        return subprocess.run(command, capture_output=True, text=True)

    def test_the_formats_example(self):
        code, data, _ = self.write("int 42\nresid 0x00010005\npackage 1 cars.rpk\n")
        self.assertEqual(code, 0)
        self.assertEqual(data, EXAMPLE)
        result = self.dump(data, "ir")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, EXAMPLE_DUMP)

    def test_records_and_values_dump(self):
        code, data, _ = self.write(RUNTIME)
        self.assertEqual(code, 0)
        result = self.dump(data, "ifs")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[2:], [
            "runtime 1 type 5 length 0",
            "runtime 2 type 7 length 16 description 'sourcefile x.tga'",
            "package 1 'cars.rpk'",
            "trailer offset 24 length 65",
            "value 8 int 7",
            "value 12 float 2.5",
            "value 16 string 'a b'",
            "end"])
        code, old, _ = self.write("version 1\nint 3\npackage 1 cars.rpk\n")
        result = self.dump(old, "i")
        self.assertEqual(result.stdout.splitlines(), [
            "header 53 44 41 54 00 01 01 00 version 1", "body offset 8 length 4",
            "package 1 'cars.rpk'", "trailer offset 12 length 17", "value 8 int 3", "end"])

    def test_damage_is_named_by_its_offset(self):
        # (manifest, types, offset savedump names)
        rows = [
            (RUNTIME + "force T=500\n", "", 89),
            (RUNTIME + "force R=7\n", "", 24),
            (RUNTIME + "force P=4\n", "", 68),
            ("runtime 1 7 text=abc L=50\n", "", 20),
            ("package 1 cars.rpk n=0\n", "", 20),
            ("package 1 " + "c" * 256 + "\n", "", 20),
            ("package 1 cars.rpk nozero n=8\n", "", 31),
            ("int 1\nstring abc n=90\n", "is", 12),
            ("int 1\n", "ii", 12),
            ("version 1\npackage 1 cars.rpk\nforce T=99\n", "", 25),
            ("cut 6\n", "", 0),
        ]
        for manifest, types, offset in rows:
            with self.subTest(manifest=manifest):
                code, data, _ = self.write(manifest)
                self.assertEqual(code, 0)
                result = self.dump(data, types)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(": offset %d: " % offset, result.stderr)

    def test_every_cut_of_the_example_is_named(self):
        for cut in range(len(EXAMPLE)):
            code, data, _ = self.write("int 42\nresid 0x00010005\npackage 1 cars.rpk\n"
                                       "cut %d\n" % cut)
            self.assertEqual(data, EXAMPLE[:cut])
            result = self.dump(data, "ir")
            self.assertEqual(result.returncode, 1, (cut, result.stdout))
            self.assertIn("savedump: ", result.stderr)

    def test_refusals_leave_no_file(self):
        rows = ["int x\n", "float\n", "string a\\q\n", "runtime 1\n", "force Q=1\n",
                "package one cars.rpk\n", "version 300\n", "nonsense\n",
                "runtime 1 7 file=missing.bin\n"]
        for manifest in rows:
            with self.subTest(manifest=manifest):
                code, data, error = self.write(manifest)
                self.assertEqual(code, 1)
                self.assertIsNone(data)
                self.assertIn("save.manifest:1: ", error)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--savewrite", required=True)
    parser.add_argument("--savedump", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
