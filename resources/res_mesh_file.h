#pragma once

#include "platform/Vector3.h"

#include <cstdint>

class Mesh;

// What parsing a mesh file gives: the renderer's mesh and the box of its
// vertices in render units (file units x 0.1), empty when it has none.
struct MeshFileResult {
    Mesh* mesh = nullptr;
    Vector3 minimum = {0, 0, 0};
    Vector3 maximum = {0, 0, 0};
    bool hasVertices = false;
};

// Parses the bytes of a mesh file (magic and version 1, 2 or 3 first; the
// magic is not compared here; sections up to one whose first word is 0, or
// the end) into a new renderer mesh through the resource
// services: a section per header, one subset of its vertices and triangles.
// Every size and count is held against the bytes left; fields of a vertex
// are read only when they lie below its record size V (no colour gives
// 0xFFFFFFFF); the colour's alpha becomes 255; corners must lie below the
// section's vertex count and a section holds at most 65536 vertices. Skinned
// files get skinned sections. 0, or -1 with no mesh (any made is released).
int res_parse_mesh_file(const std::uint8_t* bytes, std::uint32_t length, int skinned,
                        MeshFileResult* result);
