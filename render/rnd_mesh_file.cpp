// Writing mesh files: magic "OSTO", version 3, the sections' material
// headers, vertex records and triangles, little-endian, and a closing 0.
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/rnd_material_bytes.h"

#include <vector>

namespace {

constexpr int RND_MESH_FILE_VERSION = 3;
// Header bytes that hold the vertex record size.
constexpr int RND_HEADER_WITH_VERTEX_SIZE = 64;
constexpr int RND_DEFAULT_VERTEX_SIZE = 44;

void write_u32(int file, std::uint32_t value) {
    std::uint8_t bytes[4];
    sys_write_u32le(bytes, value);
    sys_file_write(file, bytes, 4);
}

// The vertex record of the file at the cursor: every field, of which the
// first size bytes are written.
void vertex_record(MeshSection* s, std::uint8_t* record) {
    const MeshVertex& v = s->current;
    for (int n = 0; n < 3; ++n) {
        sys_write_f32le(record + 4 * n, v.position[n] * 10.0f);
        sys_write_f32le(record + 12 + 4 * n, v.normal[n]);
    }
    sys_write_f32le(record + 24, v.texture[0][0]);
    sys_write_f32le(record + 28, v.texture[0][1]);
    sys_write_f32le(record + 32, v.texture[1][0]);
    sys_write_f32le(record + 36, v.texture[1][1]);
    sys_write_u32le(record + 40, v.diffuse);
    sys_write_f32le(record + 44, v.weights[0]);
    sys_write_f32le(record + 48, v.weights[1]);
    sys_write_f32le(record + 52, v.texture[2][0]);
    sys_write_f32le(record + 56, v.texture[2][1]);
    sys_write_u32le(record + 60, 0);
}

} // namespace

void CMS_Write(MeshSection* s, int file) {
    CMS_Count(s);
    // A header of fewer than 4 bytes would read as the file's end: such a
    // record is written whole.
    int headerSize = s->material.headerSize >= 4 ? s->material.headerSize : RND_MESH_MATERIAL_BYTES;
    std::vector<std::uint8_t> header(static_cast<std::size_t>(headerSize), 0);
    std::uint8_t image[RND_MESH_MATERIAL_BYTES];
    rnd_material_to_bytes(s->material, image);
    sys_write_u32le(image, static_cast<std::uint32_t>(headerSize));
    for (int n = 0; n < headerSize && n < RND_MESH_MATERIAL_BYTES; ++n) {
        header[n] = image[n];
    }
    int vertexSize = headerSize >= RND_HEADER_WITH_VERTEX_SIZE ? s->material.vertexSize
                                                               : RND_DEFAULT_VERTEX_SIZE;
    if (vertexSize < 0) {
        vertexSize = 0;
    }
    sys_file_write(file, header.data(), headerSize);
    write_u32(file, static_cast<std::uint32_t>(s->totalVertices));
    std::vector<std::uint8_t> record(vertexSize > 64 ? vertexSize : 64, 0);
    int batch = 0;
    for (MeshSubset* subset = CMS_Nextsubset(s, &batch, nullptr); subset != nullptr;
         subset = CMS_Nextsubset(s, &batch, subset)) {
        for (int n = 0; n < subset->vertexCount; ++n) {
            // The scratch is the caller's: the record is made from a copy.
            MeshVertex kept = s->current;
            int cursor = s->vertexCursor;
            CMS_Seekvertex(subset, 0, n);
            vertex_record(s, record.data());
            s->current = kept;
            s->vertexCursor = cursor;
            sys_file_write(file, record.data(), vertexSize);
        }
    }
    const int triangles = s->totalIndices / 3;
    write_u32(file, static_cast<std::uint32_t>(triangles));
    int written = 0;
    std::uint32_t base = 0;
    batch = 0;
    for (MeshSubset* subset = CMS_Nextsubset(s, &batch, nullptr); subset != nullptr;
         subset = CMS_Nextsubset(s, &batch, subset)) {
        for (int n = 0; n < subset->indexCount && written < 3 * triangles; ++n, ++written) {
            write_u32(file, base + rnd_subset_index(subset, n));
        }
        base += static_cast<std::uint32_t>(subset->vertexCount);
    }
}

int CM_Write(Mesh* mesh, const char* fileName) {
    if (fileName == nullptr || fileName[0] == 0) {
        return 0;
    }
    int file = sys_file_open_write(fileName);
    if (file == 0) {
        return 0;
    }
    sys_file_write(file, "OSTO", 4);
    write_u32(file, RND_MESH_FILE_VERSION);
    for (std::uint32_t n = 0; n < mesh->sectionCount; ++n) {
        CMS_Write(mesh->sections[n], file);
    }
    write_u32(file, 0);
    sys_file_close(file);
    return 1;
}
