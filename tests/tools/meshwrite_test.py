#!/usr/bin/env python3
"""Tests of meshwrite and meshdump.py: the mesh file's layout through the
dumper's listing and through the bytes themselves, the generators, the bone
file, every refusal of a bad source, and the dumper's offsets on cut and
patched files."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None


class MeshWrite(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = self.temp.name
        self.source = os.path.join(self.folder, "mesh.txt")
        self.output = os.path.join(self.folder, "mesh.msh")

    def tearDown(self):
        self.temp.cleanup()

    def run_writer(self, text, output=None):
        with open(self.source, "w") as f:
            f.write(text)
        return subprocess.run([ARGS.meshwrite, self.source, output or self.output],
                              capture_output=True, text=True)

    def write(self, text, output=None):
        result = self.run_writer(text, output)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output or self.output, "rb") as f:
            return f.read()

    def dump(self, path):
        result = subprocess.run([sys.executable, ARGS.meshdump, path], capture_output=True,
                                text=True)
        return result.returncode, result.stdout.splitlines(), result.stderr

    def test_a_section_of_listed_vertices(self):
        data = self.write("section\nheader 96\nvertexsize 64\ndiffuse 0.5 0.25 1 0.75\n"
                          "texture base 2\nbones 1 -1 -1\nflags 0x4\n"
                          "vertex 1 2 3 normal 0 0 1 uv 0.5 1 colour 0x80102030 weights 0.25 0.75"
                          " uv3 2 3\nvertex 0 0 0\nvertex 1 0 0\ntriangle 0 1 2\n")
        self.assertEqual(data[:8], b"OSTO" + struct.pack("<I", 3))
        self.assertEqual(struct.unpack_from("<I", data, 8)[0], 96)
        self.assertEqual(struct.unpack_from("<i", data, 8 + 60)[0], 64)
        vertices = 8 + 96 + 4
        self.assertEqual(struct.unpack_from("<I", data, vertices - 4)[0], 3)
        self.assertEqual(struct.unpack_from("<3f", data, vertices), (100.0, 200.0, 300.0))
        self.assertEqual(struct.unpack_from("<I", data, vertices + 40)[0], 0x80102030)
        self.assertEqual(struct.unpack_from("<I", data, vertices + 60)[0], 0)
        self.assertEqual(len(data), vertices + 3 * 64 + 4 + 12 + 4)
        code, lines, _ = self.dump(self.output)
        self.assertEqual(code, 0)
        self.assertEqual(lines[1], "section 0 offset 8 header 96 vertexsize 64 flags 0x4")
        self.assertEqual(lines[2], "  diffuse 0.5 0.25 1 0.75 specular 0 0 0 strength 1 power 0"
                                   " emissive - - -")
        self.assertEqual(lines[3], "  textures 2 -1 -1 -1 -1 -1 -1")
        self.assertEqual(lines[4], "  bones 1 -1 -1 coordinates 0 0 0")
        self.assertEqual(lines[5], "vertex 0 position 100 200 300 normal 0 0 1 uv 0.5 1 uv2 0 0"
                                   " colour 0x80102030 weights 0.25 0.75 uv3 2 3 word60 0x00000000")
        self.assertEqual(lines[-2], "triangle 0 0 1 2")
        self.assertEqual(lines[-1], "end offset %d" % len(data))

    def test_vertex_size_40_leaves_the_colour_out(self):
        self.write("section\nvertexsize 40\nvertex 0 0 0 colour 0x12345678\nvertex 1 0 0\n"
                   "vertex 0 1 0\ntriangle 0 1 2\n")
        code, lines, _ = self.dump(self.output)
        self.assertEqual(code, 0)
        self.assertEqual(lines[5], "vertex 0 position 0 0 0 normal 0 1 0 uv 0 0 uv2 0 0")

    def test_generators(self):
        rows = [
            ("box 2 1 1 colour 0xff00ff00", 24, 12),
            ("grid 4 10", 25, 32),
            ("glyphs 8 16 16", 1024, 512),
        ]
        for statement, vertices, triangles in rows:
            with self.subTest(statement=statement):
                self.write("section\n" + statement + "\n")
                code, lines, _ = self.dump(self.output)
                self.assertEqual(code, 0)
                self.assertEqual(sum(1 for l in lines if l.startswith("vertex ")), vertices)
                self.assertEqual(sum(1 for l in lines if l.startswith("triangle ")), triangles)
        self.write("section\nbox 2 1 1 colour 0xff00ff00\n")
        _, lines, _ = self.dump(self.output)
        self.assertEqual(lines[5], "vertex 0 position 100 -50 50 normal 1 0 0 uv 0 0 uv2 0 0"
                                   " colour 0xff00ff00")
        self.write("section\nglyphs 8 16 16\n")
        _, lines, _ = self.dump(self.output)
        # Code 65's quad: its cell (1, 4) of the sheet; vertex 4c + 1 holds the advance.
        self.assertEqual(lines[5 + 4 * 65 + 1], "vertex 261 position 8 0 0 normal 0 0 -1"
                                                " uv 0.125 0.25 uv2 0 0 colour 0xffffffff")

    def test_generated_faces_are_wound_to_show_from_the_side_they_face(self):
        # The renderer culls triangles that run clockwise on the screen, and
        # its camera looks down its own -z with x right and y up: a triangle
        # shows from the side where (b - a) x (c - a) points. That must be
        # the side of its normal, and for the box the outside.
        for statement in ("box 2 1 3", "grid 3 10"):
            with self.subTest(statement=statement):
                self.write("section\n" + statement + "\n")
                _, lines, _ = self.dump(self.output)
                vertices = {}
                triangles = []
                for words in (l.split() for l in lines):
                    if words[0] == "vertex":
                        vertices[int(words[1])] = ([float(w) for w in words[3:6]],
                                                   [float(w) for w in words[7:10]])
                    elif words[0] == "triangle":
                        triangles.append([int(w) for w in words[2:5]])
                self.assertTrue(triangles)
                for corners in triangles:
                    a, b, c = (vertices[n][0] for n in corners)
                    u = [b[i] - a[i] for i in range(3)]
                    v = [c[i] - a[i] for i in range(3)]
                    shown = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]]
                    centre = [(a[i] + b[i] + c[i]) / 3 for i in range(3)]
                    for n in corners:
                        normal = vertices[n][1]
                        self.assertGreater(sum(shown[i] * normal[i] for i in range(3)), 0,
                                           (corners, normal))
                        if statement.startswith("box"):
                            self.assertGreater(sum(centre[i] * normal[i] for i in range(3)), 0,
                                               (corners, normal))

    def test_bones_go_beside_the_mesh(self):
        self.write("bone root 7 0 1 0\nbone Hand_L 12 0.5 0 0\nsection\nbox 1 1 1\n")
        with open(os.path.join(self.folder, "mesh.bon"), "rb") as f:
            text = f.read().decode()
        lines = text.split("\r\n")
        self.assertEqual(lines[0:6], ["root", "7", "1.000000,0.000000,0.000000",
                                      "0.000000,1.000000,0.000000", "0.000000,0.000000,1.000000",
                                      "0.000000,100.000000,0.000000"])
        self.assertEqual(lines[9:11], ["Hand_L", "12"])
        self.assertEqual(len(lines), 2 * 9 + 1)

    def test_refusals(self):
        many = "".join("vertex %d 0 0\n" % n for n in range(1024)) + "triangle 0 1 2\n"
        rows = [
            ("box 1 1 1\n", ":1: \"box\" before the first section"),
            ("section\nheader 60\nbox 1 1 1\n", ":2: header needs 56, or 64 to 136 bytes in steps of 4"),
            ("section\nvertexsize 66\nbox 1 1 1\n", ":2: vertexsize needs 12 to 64 bytes in steps of 4"),
            ("section\nheader 56\nvertexsize 40\nbox 1 1 1\n",
             ":1: a header under 64 bytes holds no vertex size: it must be 44"),
            ("section\nvertex 0 0\n", ":2: vertex needs x, y and z"),
            ("section\nvertex 0 0 0 shine 1\n", ":2: unknown vertex part \"shine\""),
            ("section\nvertex 0 0 0 uv 1 1 uv 1 1\n", ":2: vertex gives uv twice"),
            ("section\nvertex 0 0 0\ntriangle 0 0 1\n", ":1: a triangle names vertex 1 of 1"),
            ("section\nvertex 0 0 0\n", ":1: the section has no triangle"),
            ("section\ntexture shiny 1\n", ":2: texture needs a slot and a value from -1 to 32767"),
            ("section\nbones 0 0 0\n", ":2: bones needs three bones from -1 to 32767, not all 0"),
            ("section\ngrid 0 1\n", ":2: grid needs cells from 1 to 255 and a size above 0,"
                                    " and may take a colour"),
            ("section\nglyphs 8 10 10\n", ":2: glyphs needs a cell size and columns and rows of"
                                          " at least 256 cells"),
            ("bone a_name_that_is_far_too_long_to_fit 1 0 0 0\n",
             ":1: bone needs a name of up to 31 characters, an id and x, y and z"),
            ("section\nshine\n", ":2: unknown keyword \"shine\""),
        ]
        for text, message in rows:
            with self.subTest(text=text[:40]):
                with open(self.output, "wb") as f:
                    f.write(b"stale")
                result = self.run_writer(text)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, self.source + message + "\n")
                self.assertFalse(os.path.exists(self.output))
        skinned = os.path.join(self.folder, "body.mshy")
        result = self.run_writer("section\n" + many, skinned)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, self.source +
                         ":1: a skinned mesh's section needs fewer than 1024 vertices\n")
        self.write("section\n" + many)

    def test_the_dumper_names_the_offset_of_damage(self):
        data = self.write("section\nheader 64\nvertexsize 44\nbox 1 1 1\nsection\ngrid 1 1\n")
        second = 8 + 64 + 4 + 24 * 44 + 4 + 12 * 12
        triangles = second + 136 + 4 + 4 * 44
        rows = [
            ("cut in the header", data[:20], 8, "the section header runs past the end"),
            ("cut in the vertices", data[:8 + 64 + 4 + 100], 72, "24 vertices of 44 bytes"),
            ("no closing 0", data[:-4], len(data) - 4, "the next section's header size"),
            ("bytes after it", data + b"\0", len(data), "1 bytes follow the closing 0"),
            ("header size 40", data[:8] + struct.pack("<I", 40) + data[12:], 8, "header size 40"),
            ("vertex size 13", data[:68] + struct.pack("<i", 13) + data[72:], 8, "vertex size 13"),
            ("a corner past the vertices", data[:triangles + 4] + struct.pack("<I", 4) +
             data[triangles + 8:], triangles + 4, "triangle 0 names vertex 4 of 4"),
            ("a wrong magic", b"ABCD" + data[4:], 0, "the magic is not OSTO"),
        ]
        for what, damaged, offset, message in rows:
            with self.subTest(what=what):
                path = os.path.join(self.folder, "damaged.msh")
                with open(path, "wb") as f:
                    f.write(damaged)
                code, _, stderr = self.dump(path)
                self.assertEqual(code, 1)
                self.assertTrue(stderr.startswith("meshdump: %s: offset %d: " % (path, offset)),
                                stderr)
                self.assertIn(message, stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--meshwrite", required=True)
    parser.add_argument("--meshdump", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
