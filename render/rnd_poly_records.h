#pragma once

#include <cstdint>

class GameInstanceData;
class MeshSection;
class MeshSubset;

// One ground polygon record of a game instance ("POLY", as read: little
// endian and unaligned): the world mesh section it uses, V vertices of 56
// bytes (position, normal, colour, a reserved word, three (u, v) sets) and
// T triangles of three vertex numbers below V.
struct PolyRecord {
    std::uint32_t section = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t triangleCount = 0;
    const std::uint8_t* vertices = nullptr;
    const std::uint8_t* triangles = nullptr;
};

// Bytes of one polygon vertex.
constexpr std::uint32_t RND_POLY_VERTEX_SIZE = 56;

// Record i after *offset (0 for the first) into *out, *offset moved past
// it; false past the last record or at a record the table does not hold.
// The table was checked when it was read.
bool rnd_next_poly_record(const GameInstanceData* data, std::uint32_t* offset, PolyRecord* out);

// Vertex n of the record into the section's current vertex: position x 10
// (render units), normal, colour; texture sets 0 up to sets (at most 3) as
// (u, v, 0, 1).
void rnd_poly_vertex(MeshSection* section, const PolyRecord& record, std::uint32_t n, int sets);

// Writes vertices and triangles of the record into the subset from vertex
// firstVertex and index firstIndex on, the indices raised by shift; the
// subset is marked dirty.
void rnd_write_poly_record(MeshSubset* subset, const PolyRecord& record, int sets,
                           std::uint32_t firstVertex, std::uint32_t firstIndex,
                           std::uint32_t shift);
