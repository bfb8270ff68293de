#!/usr/bin/env python3
"""Writes a JPEG stream of our own encoder: filmwrite --mjpeg makes the
recipe's film in a temporary folder, and the first frame (the contents of its
first "00dc" chunk) becomes the output.

    jpeg_frame.py FILMWRITE RECIPE OUTPUT
"""

import os
import struct
import subprocess
import sys
import tempfile


def main():
    filmwrite, recipe, output = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as folder:
        film = os.path.join(folder, "film.avi")
        subprocess.run([filmwrite, "--mjpeg", recipe, film], check=True)
        with open(film, "rb") as f:
            data = f.read()
    at = data.index(b"00dc")
    (size,) = struct.unpack_from("<I", data, at + 4)
    with open(output, "wb") as f:
        f.write(data[at + 8:at + 8 + size])


if __name__ == "__main__":
    main()
