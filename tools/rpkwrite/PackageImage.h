#pragma once

#include "tools/rpkwrite/Manifest.h"

#include <cstdint>
#include <string>
#include <vector>

// Lays a checked manifest out as the bytes of a package file: header, one
// dependency record per dependency (all counted as the first kind), the
// directory in manifest order (without the entries that go into a game
// object's block: they follow its child count there), then each entry's data
// block in the same order, unaligned and unshared. Every spare word and byte is 0, so equal
// manifests give equal files. Returns 0, or -1 with a message when the package would not fit the
// format's 32-bit offsets.
int rpk_package_image(const Manifest& manifest, std::vector<std::uint8_t>* image,
                      std::string* message);
