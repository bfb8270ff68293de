#pragma once

#include "render/MeshMaterial.h"

#include <cstdint>

// The material record's 136-byte little-endian image, field by field at the
// offsets of the mesh file's section header; padding bytes are written 0.
void rnd_material_to_bytes(const MeshMaterial& material, std::uint8_t* bytes);
void rnd_material_from_bytes(const std::uint8_t* bytes, MeshMaterial* material);

// The defaults of the record's defaulted fields (the others stay): specular
// strength 1.0, flags 0, third and light-map textures -1, vertex size 44,
// bones -1, -1, -1, coordinate sets 0, the index at 78 -1, the words and the
// emissive colour 0.
void rnd_material_set_defaults(MeshMaterial* material);
// Reads a section header of at most available bytes: the defaults, then the
// size word S and the flags (when they lie inside S), then a copy of S bytes,
// or of the i16 at 66 when flag bit 3 is set and it is below 136; never more
// than 136 bytes nor more than S or available. A base coordinate set above 2
// becomes 0, bones all 0 become all -1. The size word, or -1 when fewer than
// 4 bytes are available.
int rnd_material_read_header(MeshMaterial* material, const std::uint8_t* bytes, int available);
