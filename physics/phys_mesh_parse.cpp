/*
 * Turns the bytes of a mesh file into the vertex, triangle and texture coordinate arrays of a
 * collision shape, then derives normals, box and bounding radius from them. phys_parse_mesh
 * empties the shape, lets parse_sections append one section after another, and empties it again on
 * failure, so no half-read mesh is left. Lengths and counts from the file are compared with the
 * bytes that remain before the data behind them is read.
 */
#include "physics/phys_mesh_parse.h"

#include "physics/CollisionShape.h"
#include "physics/MeshTriangle.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_memory.h"

#include <climits>
#include <cmath>

namespace {

// Where a section keeps its vertex fields.
struct SectionLayout {
    // Bytes from the section's start to its vertex count.
    long header;
    // Bytes from one vertex to the next; the position is at the start of each.
    long stride;
    // Byte within a vertex where its two texture coordinates begin.
    long uvOffset;
};

// The layout of the section at bytes[position], or false when the version has
// none or the header does not fit.
bool section_layout(uint32_t version, const unsigned char* bytes, long position, long length,
                    SectionLayout& layout) {
    if (version == 1 || version == 2) {
        layout.header = version == 1 ? 56 : 52;
        layout.stride = 52;
        layout.uvOffset = 36;
    } else if (version == 3) {
        // The caller has made sure that at least these four bytes remain.
        uint32_t size = sys_read_u32le(bytes + position);
        layout.header = size;
        layout.uvOffset = 24;
        // Size 56 is handled first because such a header has no stride word. Other headers need 64
        // bytes, so that the word at byte 60 lies inside them, and must be present in full before
        // it is read.
        if (size == 56) {
            layout.stride = 44;
        } else if (size < 64 || long(size) > length - position) {
            return false;
        } else {
            layout.stride = sys_read_u32le(bytes + position + 60);
        }
        // A vertex needs 12 bytes for its position, and parse_sections divides by the stride, so 0
        // must not get through.
        if (layout.stride < 12) {
            return false;
        }
    } else {
        return false;
    }
    return layout.header <= length - position;
}

// Grows a sys_alloc array to count elements of size bytes.
template <typename T>
bool grow(T*& array, long count, long size) {
    // Nothing to hold: the array stays as it is and sys_realloc is not asked for 0 bytes.
    if (count == 0) {
        return true;
    }
    // The byte count is passed as an int. At 24 bytes an element, up to 89478485 elements fit.
    if (count > INT_MAX / size) {
        return false;
    }
    // The result goes to a separate pointer so that after a failure array still holds the old
    // block, which freeMesh can release.
    void* grown = sys_realloc(array, int(count * size));
    if (grown == nullptr) {
        return false;
    }
    array = static_cast<T*>(grown);
    return true;
}

int parse_sections(const unsigned char* bytes, long length, CollisionShape& mesh) {
    if (length < 8) {
        return PHYS_MESH_INVALID;
    }
    uint32_t version = sys_read_u32le(bytes + 4);
    if (version < 1 || version > 3) {
        return PHYS_MESH_INVALID;
    }
    long position = 8;
    while (position < length) {
        if (length - position < 4) {
            return PHYS_MESH_INVALID;
        }
        // A zero word ends the file early, and bytes after it are not looked at.
        if (sys_read_u32le(bytes + position) == 0) {
            break;
        }
        SectionLayout layout;
        if (!section_layout(version, bytes, position, length, layout)) {
            return PHYS_MESH_INVALID;
        }
        position += layout.header;
        if (length - position < 4) {
            return PHYS_MESH_INVALID;
        }
        long n = sys_read_u32le(bytes + position);
        position += 4;
        // The division gives the largest count that fits: 520 remaining bytes at stride 52 admit
        // 10 vertices.
        if (n > (length - position) / layout.stride) {
            return PHYS_MESH_INVALID;
        }
        const unsigned char* vertexBytes = bytes + position;
        position += n * layout.stride;
        if (length - position < 4) {
            return PHYS_MESH_INVALID;
        }
        long m = sys_read_u32le(bytes + position);
        position += 4;
        if (m > (length - position) / 12) {
            return PHYS_MESH_INVALID;
        }
        const unsigned char* indexBytes = bytes + position;
        position += m * 12;

        // Where this section's elements start in the shared arrays. The mesh's counts move on only
        // once the whole section has been read.
        long base = mesh.vertexCount;
        long firstTriangle = mesh.triangleCount;
        if (!grow(mesh.vertices, base + n, long(sizeof(Vector3))) ||
            !grow(mesh.triangles, firstTriangle + m, long(sizeof(MeshTriangle))) ||
            !grow(mesh.meshExtra, firstTriangle + m, 6 * long(sizeof(float)))) {
            return PHYS_MESH_INVALID;
        }
        // When the coordinates do not fit, as with offset 24 and stride 12, the triangle gets the
        // default corners (0,0), (1,0), (0,1).
        bool hasUv = layout.uvOffset + 8 < layout.stride;
        for (long i = 0; i < n; ++i) {
            const unsigned char* v = vertexBytes + i * layout.stride;
            mesh.vertices[base + i] =
                Vector3{sys_read_f32le(v) * 0.01f, sys_read_f32le(v + 4) * 0.01f,
                        sys_read_f32le(v + 8) * 0.01f};
        }
        static const float default_uv[6] = {0, 0, 1, 0, 0, 1};
        for (long i = 0; i < m; ++i) {
            MeshTriangle& face = mesh.triangles[firstTriangle + i];
            float* uv = mesh.meshExtra + (firstTriangle + i) * 6;
            face.cornerCount = 3;
            // The grown memory is uninitialised, so the fourth slot, which a triangle does not
            // use, is given a value.
            face.corners[3] = 0;
            for (int j = 0; j < 3; ++j) {
                uint32_t corner = sys_read_u32le(indexBytes + i * 12 + j * 4);
                // Indices count from the section's own first vertex, so they are checked before
                // base is added. With base 100 and 8 vertices, index 7 becomes 107 and index 8 is
                // refused. The check also guards the texture read from vertexBytes.
                if (corner >= uint32_t(n)) {
                    return PHYS_MESH_INVALID;
                }
                face.corners[j] = uint32_t(base + corner);
                if (hasUv) {
                    const unsigned char* v = vertexBytes + long(corner) * layout.stride;
                    uv[j * 2] = phys_mesh_wrap_uv(sys_read_f32le(v + layout.uvOffset));
                    uv[j * 2 + 1] = phys_mesh_wrap_uv(sys_read_f32le(v + layout.uvOffset + 4));
                } else {
                    uv[j * 2] = default_uv[j * 2];
                    uv[j * 2 + 1] = default_uv[j * 2 + 1];
                }
            }
        }
        mesh.vertexCount = int(base + n);
        mesh.triangleCount = int(firstTriangle + m);
    }
    // phys_parse_mesh starts its box from vertex 0, so an empty mesh must not pass.
    if (mesh.vertexCount == 0 || mesh.triangleCount == 0) {
        return PHYS_MESH_INVALID;
    }
    return 0;
}

Vector3 difference(const Vector3& a, const Vector3& b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace

float phys_mesh_wrap_uv(float u) {
    if (!(u < 0)) {
        return u;
    }
    // For -0.25 the floor is -1 and the result 0.75; for -infinity the difference is NaN, which
    // becomes 0.
    float wrapped = u - std::floor(u);
    return std::isfinite(wrapped) ? wrapped : 0.0f;
}

float phys_mesh_radius(const CollisionShape& mesh) {
    float largest = 0;
    for (int i = 0; i < mesh.vertexCount; ++i) {
        float r = mesh.vertices[i].length();
        if (r > largest) {
            largest = r;
        }
    }
    return largest + 0.05f;
}

int phys_parse_mesh(const unsigned char* bytes, long length, CollisionShape& mesh) {
    mesh.freeMesh();
    if (bytes == nullptr || parse_sections(bytes, length, mesh) != 0) {
        mesh.freeMesh();
        return PHYS_MESH_INVALID;
    }
    for (int i = 0; i < mesh.triangleCount; ++i) {
        MeshTriangle& face = mesh.triangles[i];
        const Vector3& v0 = mesh.vertices[face.corners[0]];
        const Vector3& v1 = mesh.vertices[face.corners[1]];
        const Vector3& v2 = mesh.vertices[face.corners[2]];
        // The normal's side follows the corner order: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
        face.normal.setCross(difference(v1, v0), difference(v2, v1));
        face.normal.normalize();
    }
    Vector3 minimum = mesh.vertices[0];
    Vector3 maximum = mesh.vertices[0];
    for (int i = 1; i < mesh.vertexCount; ++i) {
        const Vector3& v = mesh.vertices[i];
        minimum = Vector3{std::fmin(minimum.x, v.x), std::fmin(minimum.y, v.y),
                          std::fmin(minimum.z, v.z)};
        maximum = Vector3{std::fmax(maximum.x, v.x), std::fmax(maximum.y, v.y),
                          std::fmax(maximum.z, v.z)};
    }
    // Half the span, then the middle of the box: a minimum of -1 and a maximum of 3 give a half
    // extent of 2 and an offset of 1.
    mesh.halfExtents = Vector3{(maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f,
                               (maximum.z - minimum.z) * 0.5f};
    mesh.coreOffset = Vector3{minimum.x + mesh.halfExtents.x, minimum.y + mesh.halfExtents.y,
                              minimum.z + mesh.halfExtents.z};
    mesh.boundingRadius = phys_mesh_radius(mesh);
    return 0;
}
