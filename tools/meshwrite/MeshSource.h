#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A mesh source as read from its text: sections of a material and geometry,
// and the bones of a ".bon" file.
//
// The text, one statement a line; a word starting with "#" ends the line.
// Lengths are metres (the file holds centimetres). Numbers are decimal;
// colours and flags may be "0x" hexadecimal.
//   section                 starts a section; every later statement up to the
//                           next "section" belongs to it
//   header BYTES            the header size: 56, or 64 to 136 (default 136)
//   vertexsize BYTES        the vertex record size: 12 to 64, a multiple of
//                           4; a header under 64 bytes needs 44 (default 44)
//   diffuse R G B A         the material colour (default 1 1 1 1)
//   specular R G B          (default 0 0 0)
//   strength F              specular strength (default 1)
//   power F                 specular power (default 0)
//   emissive R G B          (default 0 0 0)
//   flags N                 material flags (default 0x10: vertex colours)
//   texture SLOT INDEX      SLOT: base, kept, gloss, reflection, second,
//                           third, lightmap; INDEX -1 to 32767 (default -1)
//   coordinates SLOT SET    SLOT: base, second, gloss; SET 0 to 2 (default 0)
//   bones A B C             the blend bones, -1 to 32767 (default -1 -1 -1)
//   vertex X Y Z [normal X Y Z] [uv U V] [uv2 U V] [colour C]
//          [weights A B] [uv3 U V]
//                           one vertex (normal 0 1 0, colour 0xFFFFFFFF and
//                           the rest 0 unless given)
//   triangle A B C          corners numbered in the section from 0
//   box X Y Z [colour C]    a box of those sizes centred at the origin: 4
//                           vertices a face (outward normals, uv 0 to 1),
//                           wound counter-clockwise seen from outside
//   grid N SIZE [colour C]  a square ground tile of N x N cells and SIZE
//                           metres in the x-z plane, centred, facing up, uv
//                           0 to 1 across it
//   glyphs CELL COLUMNS ROWS
//                           a font: a quad for each character code 0 to 255,
//                           CELL units square (x the advance, y down), its
//                           uv the code's cell of a sheet of COLUMNS x ROWS
//                           cells, codes row by row
//   bone NAME ID X Y Z      a bone of the ".bon" file: its name (up to 31
//                           characters), id and position; rotation identity
// Statements before the first "section" may only be bones. A section needs
// at least one triangle; corners must be below the section's vertex count,
// and a section holds at most 65536 vertices.

struct MeshSourceVertex {
    float position[3] = {};
    float normal[3] = {0.0f, 1.0f, 0.0f};
    float uv[3][2] = {};
    std::uint32_t colour = 0xFFFFFFFFu;
    float weights[2] = {};
};

struct MeshSourceSection {
    int line = 0;
    std::uint8_t header[136] = {}; // the material record's image
    int headerSize = 136;
    int vertexSize = 44;
    std::vector<MeshSourceVertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct MeshSourceBone {
    std::string name;
    int id = 0;
    float position[3] = {};
};

struct MeshSource {
    std::vector<MeshSourceSection> sections;
    std::vector<MeshSourceBone> bones;
};

struct MeshSourceError {
    int line = 0; // 0 for a fault of the whole source
    std::string message;
};

// Reads and checks the source text. 0, or -1 with the first fault in error.
int mesh_source_parse(const std::string& text, MeshSource* source, MeshSourceError* error);

// The mesh file's bytes.
std::vector<std::uint8_t> mesh_file_image(const MeshSource& source);
// The ".bon" file's text.
std::string mesh_bone_text(const MeshSource& source);
