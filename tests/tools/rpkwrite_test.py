#!/usr/bin/env python3
"""Tests of rpkwrite: exact layout, data forms, the fixture packages against
their expected listings, determinism, and every refusal of a bad manifest."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def write(path, data):
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Folder:
    """A scratch folder holding a manifest and the package written from it."""

    def __init__(self, test):
        self.temp = tempfile.TemporaryDirectory()
        test.addCleanup(self.temp.cleanup)
        self.path = self.temp.name
        self.manifest = os.path.join(self.path, "test.manifest")
        self.output = os.path.join(self.path, "test.rpk")

    def write_manifest(self, text):
        write(self.manifest, text)

    def run_writer(self, manifest=None, output=None):
        return subprocess.run([ARGS.rpkwrite, manifest or self.manifest, output or self.output],
                              capture_output=True, text=True)

    def build(self, test, text):
        self.write_manifest(text)
        result = self.run_writer()
        test.assertEqual(result.returncode, 0, result.stderr)
        return read(self.output)


def dump(path, *extra):
    return subprocess.run([sys.executable, ARGS.rpkdump, path, *extra], capture_output=True)


def entry_bytes(parent, rid, rtype, flags, offset, length, alias=b"", bounds=None):
    n = len(alias) + 1 if alias else 0
    out = struct.pack("<IIBBIIIB", parent, rid, rtype, flags, 0, offset, length, n)
    if alias:
        out += alias + b"\0"
    if bounds is not None:
        out += struct.pack("<6f", *bounds) + bytes(24)
    return out


class WriterLayout(unittest.TestCase):
    def test_bytes_are_laid_out_field_by_field(self):
        folder = Folder(self)
        image = folder.build(self, "depend Data\\Dep.rpk\n"
                                   "entry 1 tgame 0 name=T data=text:a\\nb\n"
                                   "entry 2 igame 0 flags=RIF_OBJECT bounds=1,2,3,4.5,-5,6 data=block\n"
                                   "x\n"
                                   "end\n"
                                   "entry 0x103 mesh 1:9\n")
        dep = struct.pack("<I", 0) + b"Data\\Dep.rpk".ljust(56, b"\0") + struct.pack("<I", 0)
        directory_size = 25 + 71 + 23
        data_start = 16 + 64 + 16 + directory_size
        expected = (b"RPAK\0\2\0\0" + struct.pack("<II", 1, 0) + dep +
                    struct.pack("<IIII", directory_size, 3, 0, 0) +
                    entry_bytes(0, 1, 8, 0, data_start, 5, b"T") +
                    entry_bytes(0, 2, 1, 0x21, data_start + 5, 4, b"", (1, 2, 3, 4.5, -5, 6)) +
                    entry_bytes(0x10009, 0x103, 5, 0, 0, 0) +
                    b"a\r\nb\0" + b"x\r\n\0")
        self.assertEqual(image, expected)

    def test_data_forms_come_back_through_the_dumper(self):
        folder = Folder(self)
        binary = bytes(range(256)) + b"\r\n\0\r"
        write(os.path.join(folder.path, "blob.bin"), binary)
        os.mkdir(os.path.join(folder.path, "sub"))
        write(os.path.join(folder.path, "sub", "empty.bin"), b"")
        rows = [
            # (entry words after "entry ID TYPE 0", expected data block)
            ("mesh 0 data=text:hello", b"hello\0"),
            ("mesh 0 data=text:a\\nb\\n", b"a\r\nb\r\n\0"),
            ("mesh 0 data=text:  spaced   # kept, not a comment", b"  spaced   # kept, not a comment\0"),
            ("mesh 0 data=text:", b"\0"),
            ("mesh 0 data=text:Data\\Meshes\\car.msh\\n", b"Data\\Meshes\\car.msh\r\n\0"),
            ("igame 0 bounds=0,0,0,1,1,1 data=object:gametype 13\\nparams  a b",
             b"\0\0\0\0\0\0\0\0RSD\0\x19\0\0\0gametype 13\r\nparams  a b\0"),
            ("tgame 0 name=B data=block\n  indented\n# raw, not a comment\n\nentry 9 mesh 0\n end \n",
             b"  indented\r\n# raw, not a comment\r\n\r\nentry 9 mesh 0\r\n\0"),
            ("tgame 0 data=block\nend\n", b"\0"),
            ("texture 0 data=file:blob.bin", binary),
            ("mesh 0 data=file:sub/empty.bin", b""),
            ("mesh 0 data=file:" + os.path.join(folder.path, "blob.bin"), binary),
            ("mesh 0", b""),
            ("mesh 0 data=none", b""),
            ("viewport 0 data=none", b""),
        ]
        text = "".join("entry %d %s\n" % (i + 1, words) for i, (words, _) in enumerate(rows))
        folder.build(self, text)
        for i, (words, expected) in enumerate(rows):
            with self.subTest(words=words):
                result = dump(folder.output, "--data", str(i + 1))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected)

    def test_entries_in_a_game_object_go_into_its_block(self):
        folder = Folder(self)
        image = folder.build(self, "entry 1 igame 0 bounds=0,0,0,1,1,1 data=object:g\n"
                                   "entry 2 irender 0 in=1 name=R bounds=1,2,3,1,1,1 data=text:r\n"
                                   "entry 3 mesh 0 data=text:m\n"
                                   "entry 4 igame 0 in=1 bounds=0,0,0,2,2,2 data=object:\n"
                                   "entry 5 irender 0 in=4 bounds=0,0,0,1,1,1 data=text:s\n")
        bounds = (0, 0, 0, 1, 1, 1)
        directory_size = 71 + 23
        data_start = 16 + 16 + directory_size
        child_r = entry_bytes(0, 2, 3, 1, 0, 2, b"R", (1, 2, 3, 1, 1, 1))
        child_4 = entry_bytes(0, 4, 1, 1, 0, 0, b"", (0, 0, 0, 2, 2, 2))
        child_5 = entry_bytes(0, 5, 3, 1, 0, 0, b"", bounds)
        # The world's block: counts, its two children's entries, its chunk.
        world_size = 8 + len(child_r) + len(child_4) + 8 + 2
        r_at = data_start + world_size
        m_at = r_at + 2
        inner_at = m_at + 2
        inner_size = 8 + len(child_5) + 8 + 1
        s_at = inner_at + inner_size
        child_r = entry_bytes(0, 2, 3, 1, r_at, 2, b"R", (1, 2, 3, 1, 1, 1))
        child_4 = entry_bytes(0, 4, 1, 1, inner_at, inner_size, b"", (0, 0, 0, 2, 2, 2))
        child_5 = entry_bytes(0, 5, 3, 1, s_at, 2, b"", bounds)
        expected = (b"RPAK\0\2\0\0" + struct.pack("<II", 0, 0) +
                    struct.pack("<IIII", directory_size, 2, 0, 0) +
                    entry_bytes(0, 1, 1, 1, data_start, world_size, b"", bounds) +
                    entry_bytes(0, 3, 5, 0, m_at, 2) +
                    struct.pack("<II", 0, 2) + child_r + child_4 + b"RSD\0" +
                    struct.pack("<I", 2) + b"g\0" + b"r\0" + b"m\0" +
                    struct.pack("<II", 0, 1) + child_5 + b"RSD\0" + struct.pack("<I", 1) + b"\0" +
                    b"s\0")
        self.assertEqual(image, expected)

    def test_crlf_manifest_and_trailing_comments_change_nothing(self):
        plain = Folder(self).build(self, "depend a.rpk\nentry 1 tgame 0 name=A data=block\nx\nend\n"
                                         "entry 2 tgame 1 data=none\n")
        other = Folder(self).build(self, "# heading\r\ndepend a.rpk   # the only one\r\n"
                                         "entry 1 tgame 0 name=A data=block # a block\r\nx\r\nend\r\n"
                                         "\r\n  entry 2  TGame\t1 data=none\r\n")
        self.assertEqual(plain, other)


class FixturePackages(unittest.TestCase):
    def packages(self):
        folder = os.path.join(ARGS.sources, "packages")
        names = sorted(f[:-9] for f in os.listdir(folder) if f.endswith(".manifest"))
        self.assertTrue(names)
        return folder, names

    def test_listing_equals_expected_listing(self):
        folder, names = self.packages()
        for name in names:
            with self.subTest(package=name):
                result = dump(os.path.join(ARGS.fixtures, "packages", name + ".rpk"))
                self.assertEqual(result.returncode, 0, result.stderr)
                expected = read(os.path.join(folder, name + ".listing")).decode()
                self.assertEqual(result.stdout.decode(), expected)

    def test_file_data_comes_back_byte_equal(self):
        rows = [("system", 6, 256), ("system", 20, 300000), ("system", 21, 1),
                ("system", 22, 65535), ("system", 23, 0), ("shared", 3, 1000),
                ("extra", 2, 65537), ("frontend", 67, 65536)]
        for package, rid, size in rows:
            with self.subTest(package=package, id=rid):
                result = dump(os.path.join(ARGS.fixtures, "packages", package + ".rpk"),
                              "--data", str(rid))
                self.assertEqual(result.returncode, 0, result.stderr)
                pattern = read(os.path.join(ARGS.fixtures, "data", "pattern_%d.bin" % size))
                self.assertEqual(len(pattern), size)
                self.assertEqual(result.stdout, pattern)

    def test_writing_twice_gives_equal_files(self):
        folder = Folder(self)
        manifest = os.path.join(ARGS.fixtures, "packages", "system.manifest")
        first = os.path.join(folder.path, "first.rpk")
        second = os.path.join(folder.path, "second.rpk")
        for output in (first, second):
            result = folder.run_writer(manifest, output)
            self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read(first), read(second))
        self.assertEqual(read(first), read(os.path.join(ARGS.fixtures, "packages", "system.rpk")))


LONG_NAME = "n" * 32
LONG_DEPENDENCY = "d" * 52 + ".rpk"

# (case, manifest text, line of the fault, message)
REFUSALS = [
    ("unknown type", "entry 1 gizmo 0", 1, "unknown type 'gizmo'"),
    ("type with its prefix misspelt", "entry 1 UCMESH 0", 1, "unknown type 'UCMESH'"),
    ("duplicate id", "# one\nentry 1 mesh 0\n\nentry 0x1 mesh 0", 4,
     "duplicate id 0x1 (first at line 2)"),
    ("id 0", "entry 0 mesh 0", 1, "id 0 is outside 1 to 65535"),
    ("id above 65535", "entry 65536 mesh 0", 1, "id 65536 is outside 1 to 65535"),
    ("hex id above 65535", "entry 0x10001 mesh 0", 1, "id 0x10001 is outside 1 to 65535"),
    ("id not a number", "entry 1x mesh 0", 1, "bad id '1x'"),
    ("own id in dependency form", "depend a.rpk\nentry 1:2 mesh 0", 2, "bad id '1:2'"),
    ("id beyond 32 bits", "entry 4294967296 mesh 0", 1, "bad id '4294967296'"),
    ("parent is a later entry", "entry 1 mesh 2\nentry 2 mesh 0", 1,
     "parent 2 is not an earlier entry"),
    ("parent does not exist", "entry 1 mesh 0\nentry 2 mesh 7", 2,
     "parent 7 is not an earlier entry"),
    ("parent is a top-level entry of another type", "entry 1 tgame 0 data=none\nentry 2 mesh 1", 2,
     "parent 1 is not found under type MESH: it is not below a top-level MESH entry"),
    ("parent lies below a top-level entry of another type",
     "entry 1 tgame 0 data=none\nentry 2 mesh 0\nentry 3 mesh 2\nentry 4 tgame 1 data=none\n"
     "entry 5 mesh 4", 5,
     "parent 4 is not found under type MESH: it is not below a top-level MESH entry"),
    ("parent hangs below a dependency's record", "depend a.rpk\nentry 1 mesh 1:5\nentry 2 mesh 1", 3,
     "parent 1 is not found under type MESH: it is not below a top-level MESH entry"),
    ("parent names an undeclared dependency", "entry 1 mesh 1:2\ndepend a.rpk", 1,
     "parent '1:2' names dependency 1, which is not declared above"),
    ("parent names dependency 0", "depend a.rpk\nentry 1 mesh 0:2", 2,
     "parent '0:2' names dependency 0, which is not declared above"),
    ("parent in a dependency with id 0", "depend a.rpk\nentry 1 mesh 1:0", 2,
     "parent '1:0' has an id outside 1 to 65535"),
    ("parent above 65535", "entry 1 mesh 0x10001", 1,
     "parent '0x10001' is above 65535 (write h:low for a dependency's id)"),
    ("parent not a number", "entry 1 mesh root", 1, "bad parent 'root'"),
    ("name over 31 characters", "entry 1 mesh 0 name=" + LONG_NAME, 1,
     "name '%s' is over 31 characters" % LONG_NAME),
    ("dependency name over 55 characters", "depend " + LONG_DEPENDENCY, 1,
     "dependency name '%s' is over 55 characters" % LONG_DEPENDENCY),
    ("depend without a name", "depend", 1, "depend takes one package file name"),
    ("depend with two names", "depend a.rpk b.rpk", 1, "depend takes one package file name"),
    ("flag of bit 0", "entry 1 mesh 0 flags=RIF_INSTANCE", 1,
     "flag RIF_INSTANCE is outside bits 1 to 7"),
    ("flag of bit 8", "entry 1 mesh 0 flags=RIF_OBJECT|updateable", 1,
     "flag RIF_UPDATEABLE is outside bits 1 to 7"),
    ("flag of bit 31", "entry 1 mesh 0 flags=RIF_DELETE", 1, "flag RIF_DELETE is outside bits 1 to 7"),
    ("unknown flag", "entry 1 mesh 0 flags=RIF_FAST", 1, "unknown flag 'RIF_FAST'"),
    ("empty flag", "entry 1 mesh 0 flags=RIF_OBJECT|", 1, "unknown flag ''"),
    ("bounds missing on IGAME", "entry 1 igame 0 data=text:x", 1, "bounds missing on a IGAME entry"),
    ("bounds missing on IPHYSICS", "entry 1 iphysics 0", 1, "bounds missing on a IPHYSICS entry"),
    ("bounds missing on IRENDER", "entry 1 irender 0", 1, "bounds missing on a IRENDER entry"),
    ("bounds given on MESH", "entry 1 mesh 0 bounds=0,0,0,1,1,1", 1, "bounds given on a MESH entry"),
    ("five bounds", "entry 1 irender 0 bounds=0,0,0,1,1", 1,
     "bad bounds '0,0,0,1,1' (six numbers cx,cy,cz,hx,hy,hz)"),
    ("seven bounds", "entry 1 irender 0 bounds=0,0,0,1,1,1,1", 1,
     "bad bounds '0,0,0,1,1,1,1' (six numbers cx,cy,cz,hx,hy,hz)"),
    ("bound not a number", "entry 1 irender 0 bounds=0,0,0,1,1,x", 1,
     "bad bounds '0,0,0,1,1,x' (six numbers cx,cy,cz,hx,hy,hz)"),
    ("infinite bound", "entry 1 irender 0 bounds=0,0,0,1,1,inf", 1,
     "bad bounds '0,0,0,1,1,inf' (six numbers cx,cy,cz,hx,hy,hz)"),
    ("VIEWPORT without data", "entry 1 viewport 0", 1,
     "a VIEWPORT entry without data never loads; write data=none for a record without data"),
    ("TGAME without data", "entry 1 tgame 0 name=Object", 1,
     "a TGAME entry without data never loads; write data=none for a record without data"),
    ("IGAME without data", "entry 1 igame 0 bounds=0,0,0,1,1,1", 1,
     "a IGAME entry without data never loads; write data=none for a record without data"),
    ("TGAME with an empty data file", "entry 1 tgame 0 data=file:empty.bin", 1,
     "a TGAME entry without data never loads (its data is empty); "
     "write data=none for a record without data"),
    ("missing data file", "entry 1 mesh 0\nentry 2 mesh 0 data=file:absent.bin", 2,
     "cannot read data file 'absent.bin'"),
    ("data file is a folder", "entry 1 mesh 0 data=file:.", 1, "cannot read data file '.'"),
    ("unterminated block", "entry 1 tgame 0 data=block\nclass A\nending\n", 1,
     "unterminated block (no 'end' line)"),
    ("unknown data form", "entry 1 mesh 0 data=inline:x", 1, "bad data 'inline:x'"),
    ("file without a name", "entry 1 mesh 0 data=file:", 1, "bad data 'file:'"),
    ("unknown keyword", "entry 1 mesh 0\nentries 2 mesh 0", 2, "unknown keyword 'entries'"),
    ("unknown word", "entry 1 mesh 0 alias=x", 1, "unknown word 'alias=x'"),
    ("word given twice", "entry 1 mesh 0 name=a name=b", 1, "name= given twice"),
    ("empty name", "entry 1 mesh 0 name=", 1, "empty name"),
    ("name holding a NUL", "entry 1 mesh 0 name=a\0b", 1, "name holds a NUL byte"),
    ("dependency name holding a NUL", "depend a\0.rpk", 1, "dependency name holds a NUL byte"),
    ("entry without a parent", "entry 1 mesh", 1, "entry takes ID TYPE PARENT and then its words"),
    ("in a later entry", "entry 1 irender 0 in=2 bounds=0,0,0,1,1,1\n"
     "entry 2 igame 0 bounds=0,0,0,1,1,1 data=object:", 1, "in 2 is not an earlier entry"),
    ("in an entry that is no game object", "entry 1 igame 0 bounds=0,0,0,1,1,1 data=text:x\n"
     "entry 2 irender 0 in=1 bounds=0,0,0,1,1,1", 2, "in 1 is not a game object (data=object:)"),
    ("in a game object with a parent of its own",
     "entry 1 igame 0 bounds=0,0,0,1,1,1 data=object:\nentry 2 irender 1 in=1 bounds=0,0,0,1,1,1", 2,
     "an entry in a game object takes parent 0"),
    ("in not a number", "entry 1 irender 0 in=x bounds=0,0,0,1,1,1", 1, "bad in 'x'"),
]


class WriterRefusals(unittest.TestCase):
    def test_each_fault_is_refused_with_its_line_and_no_output(self):
        for case, text, line, message in REFUSALS:
            with self.subTest(case=case):
                folder = Folder(self)
                write(os.path.join(folder.path, "empty.bin"), b"")
                folder.write_manifest(text + "\n")
                result = folder.run_writer()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "%s:%d: %s\n" % (folder.manifest, line, message))
                self.assertEqual(sorted(os.listdir(folder.path)), ["empty.bin", "test.manifest"])

    def test_a_refusal_removes_a_stale_package(self):
        folder = Folder(self)
        folder.build(self, "entry 1 mesh 0\n")
        folder.write_manifest("entry 1 mesh 0\nentry 1 mesh 0\n")
        result = folder.run_writer()
        self.assertEqual(result.returncode, 1)
        self.assertFalse(os.path.exists(folder.output))

    def test_missing_manifest_and_unwritable_output(self):
        folder = Folder(self)
        missing = os.path.join(folder.path, "absent.manifest")
        result = folder.run_writer(missing)
        self.assertEqual((result.returncode, result.stderr),
                         (1, "%s: cannot read the manifest\n" % missing))
        folder.write_manifest("entry 1 mesh 0\n")
        output = os.path.join(folder.path, "no", "such", "folder.rpk")
        result = folder.run_writer(output=output)
        self.assertEqual((result.returncode, result.stderr),
                         (1, "%s: cannot write the package\n" % output))
        self.assertEqual(sorted(os.listdir(folder.path)), ["test.manifest"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--rpkwrite", "--rpkdump", "--fixtures", "--sources"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
