#!/usr/bin/env python3
"""Tests of filmwrite: the RIFF AVI layout of both frame forms, the pixels of
uncompressed frames (rows from the bottom, blue-green-red, padded), the index,
and every refusal of a bad recipe."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def chunks(data, start, end):
    """The (id, offset of contents, size) of the chunks from start to end."""
    found = []
    at = start
    while at + 8 <= end:
        cid, size = struct.unpack_from("<4sI", data, at)
        found.append((cid, at + 8, size))
        at += 8 + size + (size & 1)
    return found


class Film:
    """A film as written: its headers and the contents of its frame chunks."""

    def __init__(self, data):
        riff, size, form = struct.unpack_from("<4sI4s", data, 0)
        assert riff == b"RIFF" and form == b"AVI " and size == len(data) - 8
        top = {cid: (at, length) for cid, at, length in chunks(data, 12, len(data))}
        self.lists = {}
        for cid, at, length in chunks(data, 12, len(data)):
            if cid == b"LIST":
                self.lists[data[at:at + 4]] = (at + 4, at + length)
        hdrl = self.lists[b"hdrl"]
        inner = {cid: (at, length) for cid, at, length in chunks(data, *hdrl)}
        avih = inner[b"avih"][0]
        (self.usec, _, _, self.flags, self.frames, _, self.streams, _, self.width,
         self.height) = struct.unpack_from("<10I", data, avih)
        strl_at = inner[b"LIST"][0]
        strl = {cid: (at, length) for cid, at, length in chunks(data, strl_at + 4,
                                                              strl_at + inner[b"LIST"][1])}
        strh = strl[b"strh"][0]
        (self.kind, self.handler, _, _, _, _, self.scale, self.rate, _, self.length) = \
            struct.unpack_from("<4s4sIHHIIIII", data, strh)
        strf = strl[b"strf"][0]
        (_, self.bi_width, self.bi_height, _, self.bits, self.compression, self.image_size) = \
            struct.unpack_from("<IiiHH4sI", data, strf)
        movi_start, movi_end = self.lists[b"movi"]
        self.chunks = chunks(data, movi_start, movi_end)
        self.frame_data = [data[at:at + length] for _, at, length in self.chunks]
        index_at, index_length = top[b"idx1"]
        self.index = [struct.unpack_from("<4sIII", data, index_at + 16 * i)
                      for i in range(index_length // 16)]
        self.movi_type = movi_start - 4


class FilmWrite(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.folder = temp.name
        self.recipe = os.path.join(self.folder, "test.recipe")
        self.output = os.path.join(self.folder, "test.avi")

    def run_writer(self, text, *options):
        with open(self.recipe, "w") as f:
            f.write(text)
        return subprocess.run([ARGS.filmwrite, *options, self.recipe, self.output],
                              capture_output=True, text=True)

    def write_film(self, text, *options):
        result = self.run_writer(text, *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.output, "rb") as f:
            return Film(f.read())

    def check_headers(self, film, frames, width, height, rate):
        self.assertEqual(film.frames, frames)
        self.assertEqual(film.length, frames)
        self.assertEqual((film.width, film.height), (width, height))
        self.assertEqual((film.bi_width, film.bi_height), (width, height))
        self.assertEqual(film.usec, 1000000 // rate)
        self.assertEqual((film.scale, film.rate), (1, rate))
        self.assertEqual(film.flags, 0x10)
        self.assertEqual(film.streams, 1)
        self.assertEqual(film.kind, b"vids")
        self.assertEqual(film.bits, 24)
        self.assertEqual(len(film.frame_data), frames)
        # Each index entry names its chunk, a key frame, by its offset from
        # the "movi" list's type.
        for (cid, at, length), (icid, flags, offset, size) in zip(film.chunks, film.index):
            self.assertEqual((icid, flags, size), (cid, 0x10, length))
            self.assertEqual(film.movi_type + offset, at - 8)

    def test_uncompressed_rows_run_from_the_bottom_padded(self):
        film = self.write_film("size 5 4\nrate 10\npattern 1\ncolour 2 1 2 3  # dark\n")
        self.check_headers(film, 3, 5, 4, 10)
        self.assertEqual(film.compression, b"\0\0\0\0")
        self.assertEqual(film.image_size, 16 * 4)
        stride = 16
        red, green, blue, white = b"\0\0\xff", b"\0\xff\0", b"\xff\0\0", b"\xff\xff\xff"
        pattern = film.frame_data[0]
        self.assertEqual(len(pattern), stride * 4)
        # Row 0 of the file is the bottom row: blue, blue, then white.
        self.assertEqual(pattern[0:16], blue * 2 + white * 3 + b"\0")
        self.assertEqual(pattern[3 * stride:4 * stride], red * 2 + green * 3 + b"\0")
        self.assertEqual(film.frame_data[2], (b"\x03\x02\x01" * 5 + b"\0") * 4)
        self.assertEqual([c[0] for c in film.chunks], [b"00db"] * 3)

    def test_mjpeg_frames_are_jpeg_streams(self):
        film = self.write_film("size 16 8\ncolour 2 255 0 0\n", "--mjpeg")
        self.check_headers(film, 2, 16, 8, 25)
        self.assertEqual((film.handler, film.compression), (b"MJPG", b"MJPG"))
        for frame in film.frame_data:
            self.assertEqual(frame[:2], b"\xff\xd8")
            self.assertEqual(frame[-2:], b"\xff\xd9")
        self.assertEqual([c[0] for c in film.chunks], [b"00dc"] * 2)

    def test_refusals(self):
        rows = [
            ("size 4 4\nsize 4 4\ncolour 1 0 0 0\n", ":2: size given twice"),
            ("size 0 4\n", ":1: size needs a width and a height from 1 to 4096"),
            ("size 4 4097\n", ":1: size needs a width and a height from 1 to 4096"),
            ("size 4\n", ":1: size needs a width and a height from 1 to 4096"),
            ("size 4 4\nrate 0\n", ":2: rate needs frames a second from 1 to 1000"),
            ("size 4 4\nrate 25\nrate 25\n", ":3: rate given twice"),
            ("size 4 4\ncolour 1 0 0\n",
             ":2: colour needs a count from 1 to 100000 and red, green and blue from 0 to 255"),
            ("size 4 4\ncolour 1 0 0 256\n",
             ":2: colour needs a count from 1 to 100000 and red, green and blue from 0 to 255"),
            ("size 4 4\npattern 0\n", ":2: pattern needs a count from 1 to 100000"),
            ("size 4 4\nPattern 1\n", ":2: unknown keyword \"Pattern\""),
            ("size 4 4\ncolour 60000 0 0 0\ncolour 60000 0 0 0\n", ":3: more than 100000 frames"),
            ("colour 1 0 0 0\n", ": no size given"),
            ("size 4 4\n# nothing\n", ": no frames given"),
            ("size 4096 4096\ncolour 30 0 0 0\n", ": the film would be larger than 1 GiB"),
        ]
        for text, message in rows:
            with self.subTest(text=text):
                with open(self.output, "wb") as f:
                    f.write(b"stale")
                result = self.run_writer(text)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, self.recipe + message + "\n")
                self.assertFalse(os.path.exists(self.output))

    def test_usage_and_missing_recipe(self):
        result = subprocess.run([ARGS.filmwrite, "only-one"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        missing = os.path.join(self.folder, "missing.recipe")
        result = subprocess.run([ARGS.filmwrite, missing, self.output], capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, missing + ": cannot read the recipe\n")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--filmwrite", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
