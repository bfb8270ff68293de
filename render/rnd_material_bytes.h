#pragma once

#include "render/MeshMaterial.h"

#include <cstdint>

// The material record's 136-byte little-endian image, field by field at the
// offsets of the mesh file's section header; padding bytes are written 0.
void rnd_material_to_bytes(const MeshMaterial& material, std::uint8_t* bytes);
void rnd_material_from_bytes(const std::uint8_t* bytes, MeshMaterial* material);
