/*
 * Reads the packed ground polygon records of a GameInstanceData and copies them into mesh subsets.
 * A caller walks the table with rnd_next_poly_record, which checks each record against the table's
 * byte count and yields pointers into it, not copies, so the polygon bytes must outlive the
 * PolyRecord. rnd_write_poly_record then passes each vertex and index through the owning section's
 * scratch fields, current and currentIndex, so whatever those held before is lost.
 */
#include "render/rnd_poly_records.h"

#include "platform/sys_byteorder.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "resources/GameInstanceData.h"

namespace {

constexpr std::uint32_t kHead = 12;
constexpr std::uint32_t kTriangleSize = 12;

} // namespace

bool rnd_next_poly_record(const GameInstanceData* data, std::uint32_t* offset, PolyRecord* out) {
    if (data == nullptr || data->polygons == nullptr || *offset + kHead > data->polygonBytes) {
        return false;
    }
    const std::uint8_t* head = data->polygons + *offset;
    out->section = sys_read_u32le(head);
    out->vertexCount = sys_read_u32le(head + 4);
    out->triangleCount = sys_read_u32le(head + 8);
    // The sum is 64-bit so that large counts cannot wrap and pass the check below. For 4 vertices
    // and 2 triangles it is 12 + 4 * 56 + 2 * 12 = 260 bytes.
    const std::uint64_t size = kHead +
                               static_cast<std::uint64_t>(out->vertexCount) * RND_POLY_VERTEX_SIZE +
                               static_cast<std::uint64_t>(out->triangleCount) * kTriangleSize;
    // On this failure the offset stays put, but the section and both counts in *out have already
    // been overwritten.
    if (*offset + size > data->polygonBytes) {
        return false;
    }
    out->vertices = head + kHead;
    out->triangles =
        out->vertices + static_cast<std::uint64_t>(out->vertexCount) * RND_POLY_VERTEX_SIZE;
    *offset += static_cast<std::uint32_t>(size);
    return true;
}

void rnd_poly_vertex(MeshSection* section, const PolyRecord& record, std::uint32_t n, int sets) {
    const std::uint8_t* v = record.vertices + static_cast<std::uint64_t>(n) * RND_POLY_VERTEX_SIZE;
    MeshVertex& current = section->current;
    for (int k = 0; k < 3; ++k) {
        current.position[k] = sys_read_f32le(v + 4 * k) * 10.0f;
        current.normal[k] = sys_read_f32le(v + 12 + 4 * k);
    }
    current.diffuse = sys_read_u32le(v + 24);
    for (int set = 0; set < sets && set < 3; ++set) {
        current.texture[set][0] = sys_read_f32le(v + 32 + 8 * set);
        current.texture[set][1] = sys_read_f32le(v + 36 + 8 * set);
        current.texture[set][2] = 0.0f;
        current.texture[set][3] = 1.0f;
    }
}

void rnd_write_poly_record(MeshSubset* subset, const PolyRecord& record, int sets,
                           std::uint32_t firstVertex, std::uint32_t firstIndex,
                           std::uint32_t shift) {
    MeshSection* section = subset->owner;
    if (record.vertexCount > 0 && CMS_Seekvertex(subset, 0, static_cast<int>(firstVertex)) != 0) {
        for (std::uint32_t n = 0; n < record.vertexCount; ++n) {
            rnd_poly_vertex(section, record, n, sets);
            // A 0 from the cursor ends the copy, even if the record has more vertices.
            if (CMS_Nextvertex(subset) == 0) {
                break;
            }
        }
    }
    const std::uint32_t indices = record.triangleCount * 3;
    if (indices > 0 && CMS_Seekindex(subset, 0, static_cast<int>(firstIndex)) != 0) {
        for (std::uint32_t n = 0; n < indices; ++n) {
            // Record indices count from the record's own first vertex: with a shift of 100, index
            // 2 becomes 102.
            section->currentIndex = sys_read_u32le(record.triangles + 4 * n) + shift;
            if (CMS_Nextindex(subset) == 0) {
                break;
            }
        }
    }
    CMS_Setdirty(subset);
}
