#!/usr/bin/env python3
"""Tests of texwrite: the multi-level file's header and level records, the
level sizes, the pixels of each pattern decoded again (djpeg), the alpha
streams, and every refusal of a bad source."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ARGS = None


def decode(stream, folder):
    """The (width, height, channels, bytes) of a JPEG stream, through djpeg."""
    path = os.path.join(folder, "level.jpg")
    with open(path, "wb") as f:
        f.write(stream)
    out = subprocess.run(["djpeg", path], capture_output=True, check=True).stdout
    magic = out[:2]
    width, height = (int(v) for v in out[2:].split(maxsplit=2)[:2])
    # The header is three lines: magic, size, maximum.
    header_end = 0
    for _ in range(3):
        header_end = out.index(b"\n", header_end) + 1
    return width, height, 3 if magic == b"P6" else 1, out[header_end:]


class TexWrite(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = self.temp.name
        self.source = os.path.join(self.folder, "texture.src")

    def tearDown(self):
        self.temp.cleanup()

    def run_writer(self, text, name):
        with open(self.source, "w") as f:
            f.write(text)
        output = os.path.join(self.folder, name)
        return subprocess.run([ARGS.texwrite, self.source, output], capture_output=True,
                              text=True), output

    def write(self, text, name):
        result, output = self.run_writer(text, name)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output, "rb") as f:
            return f.read()

    def levels(self, data):
        found = []
        at = 16
        while at < len(data):
            size, colour, alpha, a, b = struct.unpack_from("<5I", data, at)
            self.assertEqual(size, colour + alpha)
            self.assertEqual((a, b), (0, 0))
            body = data[at + 20:at + 20 + size]
            found.append((body[:colour], body[colour:]))
            at += 20 + size
        self.assertEqual(at, len(data))
        return found

    def test_levels_run_smallest_first_with_their_alpha(self):
        data = self.write("size 512 256\nsolid 0x80FF0000\nlevels 6\nalpha\nquality 95\n",
                          "solid.ptx")
        self.assertEqual(data[:4], b"PTX0")
        self.assertEqual(struct.unpack_from("<3I", data, 4), (6, 512, 256))
        levels = self.levels(data)
        self.assertEqual(len(levels), 6)
        sizes = [(16, 8), (32, 16), (64, 32), (128, 64), (256, 128), (512, 256)]
        for (colour, alpha), (w, h) in zip(levels, sizes):
            width, height, channels, pixels = decode(colour, self.folder)
            self.assertEqual((width, height, channels), (w, h, 3))
            self.assertTrue(all(abs(p - e) <= 2 for p, e in zip(pixels[:3], (255, 0, 0))))
            width, height, channels, pixels = decode(alpha, self.folder)
            self.assertEqual((width, height, channels), (w, h, 1))
            self.assertLessEqual(abs(pixels[0] - 0x80), 2)
        data = self.write("size 3 1\nsolid 0xFF000000\nlevels 4\n", "small.ptx")
        levels = self.levels(data)
        self.assertEqual([decode(c, self.folder)[:2] for c, _ in levels],
                         [(1, 1), (1, 1), (1, 1), (3, 1)])
        self.assertTrue(all(a == b"" for _, a in levels))

    def test_patterns(self):
        rows = [
            ("size 64 8\ngradient 0xFF000000 0xFFFF0000\nquality 100\n",
             [(0, 0), (32, 130), (63, 255)], 0),
            ("size 8 64\ngradient 0xFF0000FF 0xFF000000 vertical\nquality 100\n",
             [(0, 255), (63 * 8, 0)], 2),
            ("size 32 32\nchecker 16 0xFFFFFFFF 0xFF000000\n",
             [(0, 255), (16, 0), (16 * 32, 0), (17 * 32 + 17, 255)], 0),
        ]
        for text, points, channel in rows:
            with self.subTest(text=text):
                data = self.write(text, "pattern.jpg")
                width, _, _, pixels = decode(data, self.folder)
                for index, value in points:
                    self.assertLessEqual(abs(pixels[3 * index + channel] - value), 16,
                                         (index, pixels[3 * index + channel]))

    def test_the_font_sheet_holds_its_glyphs(self):
        data = self.write("size 128 128\nfont 8\nquality 100\n", "font.jpg")
        width, height, _, pixels = decode(data, self.folder)
        self.assertEqual((width, height), (128, 128))

        def lit(x, y):
            return pixels[3 * (y * 128 + x)] > 128
        # "1" (code 49: cell 1, 3): its stem is the middle column.
        cx, cy = 1 * 8, 3 * 8
        self.assertTrue(lit(cx + 2, cy + 1 + 2))
        self.assertFalse(lit(cx + 1, cy + 1 + 2))
        # A space stays empty.
        self.assertFalse(any(lit(0 * 8 + x, 2 * 8 + y) for x in range(8) for y in range(8)))

    def test_whole_images(self):
        text = "size 3 2\ngradient 0x80FF0000 0xFF0000FF\n"
        tga = self.write(text, "g.tga")
        self.assertEqual(tga[2], 2)
        self.assertEqual(struct.unpack_from("<HHBB", tga, 12), (3, 2, 32, 8))
        bmp = self.write(text, "g.bmp")
        self.assertEqual(bmp[:2], b"BM")
        offset = struct.unpack_from("<I", bmp, 10)[0]
        width, height, planes, bits = struct.unpack_from("<iiHH", bmp, 18)
        self.assertEqual((width, height, planes, bits), (3, 2, 1, 24))
        # TGA and BMP rows from the bottom hold the same colours: BGR(A).
        for row in range(2):
            for x in range(3):
                t = tga[18 + 4 * (3 * row + x):18 + 4 * (3 * row + x) + 4]
                b = bmp[offset + 12 * row + 3 * x:offset + 12 * row + 3 * x + 3]
                self.assertEqual(t[:3], b)
        # Left red, right (nearly) blue; the alpha runs from 0x80 to 0xFF.
        self.assertEqual(tuple(tga[18:22]), (0, 0, 0xFF, 0x80))
        right = tga[18 + 8:18 + 12]
        self.assertEqual((right[0], right[1], right[3]), (0xFF, 0, 0xFF))
        self.assertLess(right[2], 4)
        png = self.write(text, "g.png")
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(png[12:16], b"IHDR")
        self.assertEqual(struct.unpack_from(">IIBB", png, 16), (3, 2, 8, 6))
        at, idat = 8, b""
        while at < len(png):
            length = struct.unpack_from(">I", png, at)[0]
            if png[at + 4:at + 8] == b"IDAT":
                idat += png[at + 8:at + 8 + length]
            at += 12 + length
        # A filter byte and four bytes a pixel in every row.
        self.assertEqual(len(zlib.decompress(idat)), 2 * (1 + 4 * 3))
        result, output = self.run_writer(text, "g.gif")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, output + ": texwrite writes \".ptx\", \".png\", "
                         "\".tga\", \".bmp\" and \".jpg\" files\n")

    def test_refusals(self):
        rows = [
            ("solid 0xFF000000\n", "t.ptx", ": no size given"),
            ("size 4 4\n", "t.ptx", ": no pixels given"),
            ("size 0 4\nsolid 0xFF000000\n", "t.ptx", ":1: size needs a width and a height from 1 to 4096"),
            ("size 4 4\nsolid red\n", "t.ptx", ":2: solid needs a colour 0xAARRGGBB"),
            ("size 4 4\nsolid 0xFF000000\nsolid 0xFF000000\n", "t.ptx", ":3: the pixels are given twice"),
            ("size 4 4\nsolid 0xFF000000\nlevels 17\n", "t.ptx", ":3: levels needs 1 to 16"),
            ("size 64 64\nfont 8\n", "t.ptx", ": a font sheet is 16 cells wide and high"),
            ("size 4 4\nshine\n", "t.ptx", ":2: unknown keyword \"shine\""),
        ]
        for text, name, message in rows:
            with self.subTest(text=text):
                output = os.path.join(self.folder, name)
                with open(output, "wb") as f:
                    f.write(b"stale")
                result, _ = self.run_writer(text, name)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, self.source + message + "\n")
                self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--texwrite", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
