#!/usr/bin/env python3
"""make_package_blobs.py COUNT MANIFEST ZIP: the package benchmark's input.

COUNT blobs of 256 bytes each (255 letters and digits, then a NUL), written
twice: as a package manifest of top-level SOUND entries 1 to COUNT, each with
its blob as "data=text:" (the writer appends the NUL), and as a stored
(uncompressed) zip of files "blob_NNNNN.bin" in the same order.
"""

import sys
import zipfile

ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"


def blob_text(n):
    return "".join(ALPHABET[(7 * n + 13 * j + (n >> 3)) % len(ALPHABET)] for j in range(255))


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: make_package_blobs.py COUNT MANIFEST ZIP\n")
        return 2
    count = int(sys.argv[1])
    with open(sys.argv[2], "w", newline="\n") as manifest:
        manifest.write("# %d blobs of 256 bytes for the package benchmark.\n" % count)
        for n in range(1, count + 1):
            manifest.write("entry %d sound 0 data=text:%s\n" % (n, blob_text(n)))
    with zipfile.ZipFile(sys.argv[3], "w", compression=zipfile.ZIP_STORED) as archive:
        for n in range(1, count + 1):
            archive.writestr("blob_%05d.bin" % n, blob_text(n).encode("ascii") + b"\0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
