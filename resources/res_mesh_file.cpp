/*
 * Reads a mesh file from memory and hands it to the renderer section by section, through the
 * services that make a mesh, a section and a subset. A reader walks the bytes with one offset:
 * header, vertex count and records, triangle count and corners, then the next section. Each vertex
 * is converted to one layout whatever the file version, and widens the box in the result. The
 * first failure ends the walk, and the mesh made so far is given back.
 */
#include "resources/res_mesh_file.h"

#include "platform/sys_byteorder.h"
#include "resources/ResourceServices.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kMostVertices = 65536;
constexpr int kOldVertexSize = 52;

// A colour component of versions 1 and 2: a float of 0 to 1 as 0 to 255.
std::uint32_t component(float value) {
    float scaled = value * 255.0f;
    // Negated so that a value that is not a number also gives 0; converting it to an integer would
    // be undefined. In between the fraction is dropped: 0.5 gives 127.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
}

// Holds the position in the file. The offset at never passes length, since each step forward is
// checked against left() first; otherwise left() would wrap to a huge count. The bytes are
// borrowed and must outlive the reader.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::uint32_t length, int skinned, MeshFileResult* result)
        : bytes(bytes), length(length), skinned(skinned), result(result) {}

    int run() {
        if (length < 8) {
            return -1;
        }
        version = sys_read_u32le(bytes + 4);
        if (version < 1 || version > 3) {
            return -1;
        }
        at = 8;
        // A file of just the 8 leading bytes has no sections and succeeds with an empty mesh. One
        // to three stray bytes at the end fail, while bytes behind a 0 word are not looked at.
        while (at < length) {
            // A first word of 0 ends the sections, as the collision reader takes it.
            if (left() < 4) {
                return -1;
            }
            if (sys_read_u32le(bytes + at) == 0) {
                break;
            }
            if (section() != 0) {
                return -1;
            }
        }
        return 0;
    }

private:
    std::uint32_t left() const { return length - at; }

    int section() {
        ResourceMeshHeader header;
        // The service decodes the header itself and reports its size and the vertex record size,
        // which decide where the vertices start and how far apart they lie.
        MeshSection* made =
            res_services.addMeshSection(result->mesh, static_cast<int>(version), bytes + at,
                                        static_cast<int>(left()), skinned, &header);
        // A header size of 0 or less is refused before the cast, which would turn a negative size
        // into a huge one.
        if (made == nullptr || header.headerSize <= 0 ||
            static_cast<std::uint32_t>(header.headerSize) > left() || header.vertexSize < 0) {
            return -1;
        }
        at += static_cast<std::uint32_t>(header.headerSize);
        const std::uint32_t v = static_cast<std::uint32_t>(header.vertexSize);
        if (left() < 4) {
            return -1;
        }
        const std::uint32_t n = sys_read_u32le(bytes + at);
        at += 4;
        // The product is taken in 64 bits: 65536 vertices of 65536 bytes would wrap to 0 in 32
        // bits and pass. The limit on n also bounds the allocation below.
        if (n > kMostVertices || static_cast<std::uint64_t>(n) * v > left()) {
            return -1;
        }
        std::vector<ResourceMeshVertex> vertices(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            vertex(bytes + at + static_cast<std::size_t>(i) * v, v, &vertices[i]);
        }
        // Cannot overflow, as the product was found to fit in the bytes left.
        at += n * v;
        if (left() < 4) {
            return -1;
        }
        const std::uint32_t t = sys_read_u32le(bytes + at);
        at += 4;
        // Twelve bytes are three 32-bit corners. In 32 bits a count of 357913942 would wrap to 8
        // bytes and pass.
        if (static_cast<std::uint64_t>(t) * 12 > left()) {
            return -1;
        }
        std::vector<std::uint32_t> indices(static_cast<std::size_t>(t) * 3);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            indices[i] = sys_read_u32le(bytes + at + 4 * i);
            // Checked before the renderer gets the indices, so none points past the vertex array.
            // A section without vertices can therefore have no triangles.
            if (indices[i] >= n) {
                return -1;
            }
        }
        at += t * 12;
        // The service answers 0 for failure, the reverse of the results used in this class.
        if (res_services.addMeshSubset(made, vertices.data(), static_cast<int>(n), indices.data(),
                                       static_cast<int>(indices.size())) == 0) {
            return -1;
        }
        return 0;
    }

    // The fields that lie below the record size v.
    void vertex(const std::uint8_t* record, std::uint32_t v, ResourceMeshVertex* out) {
        // A field counts only when it lies wholly inside the record, so a short record loses
        // single fields and not the whole vertex.
        auto has = [v](std::uint32_t offset, std::uint32_t size) { return offset + size <= v; };
        auto f = [record](std::uint32_t offset) { return sys_read_f32le(record + offset); };
        for (int k = 0; k < 3; ++k) {
            if (has(4 * k, 4)) {
                out->position[k] = f(4 * k) * 0.1f;
            }
            if (has(12 + 4 * k, 4)) {
                out->normal[k] = f(12 + 4 * k);
            }
        }
        for (int k = 0; k < 2; ++k) {
            out->uv[0][k] = has(24 + 4 * k, 4) ? f(24 + 4 * k) : 0.0f;
            out->uv[1][k] = has(32 + 4 * k, 4) ? f(32 + 4 * k) : 0.0f;
        }
        std::uint32_t base;
        // Version 3 packs the colour into 4 bytes at 40, the older ones use three floats there, so
        // all later fields start at 44 or at 52.
        if (version == 3) {
            out->colour = has(40, 4) ? sys_read_u32le(record + 40) : 0xFFFFFFFFu;
            base = 44;
        } else {
            if (has(40, 12)) {
                // Red goes to bits 16 to 23, green to 8 to 15 and blue to the lowest 8.
                out->colour = component(f(40)) << 16 | component(f(44)) << 8 | component(f(48));
            }
            base = kOldVertexSize;
        }
        out->colour |= 0xFF000000u;
        // A version 3 record of 52 bytes holds both weights, at 44 and 48, but not the third
        // texture coordinates at 52.
        if (has(base, 4)) {
            out->weights[0] = f(base);
        }
        if (has(base + 4, 4)) {
            out->weights[1] = f(base + 4);
        }
        // This pair is taken together or not at all, unlike the first two sets, which are tested
        // per component.
        if (has(base + 8, 8)) {
            out->uv[2][0] = f(base + 8);
            out->uv[2][1] = f(base + 12);
        }
        // A vertex with an infinite or undefined coordinate stays in the mesh but is kept out of
        // the box, which it would make useless.
        if (std::isfinite(out->position[0]) && std::isfinite(out->position[1]) &&
            std::isfinite(out->position[2])) {
            widen(out->position);
        }
    }

    void widen(const float* p) {
        Vector3& lo = result->minimum;
        Vector3& hi = result->maximum;
        // The first vertex sets both corners. Widening from the initial zeros would pull the
        // origin into the box of a mesh that lies elsewhere.
        if (!result->hasVertices) {
            lo = hi = Vector3{p[0], p[1], p[2]};
            result->hasVertices = true;
            return;
        }
        lo = Vector3{std::fmin(lo.x, p[0]), std::fmin(lo.y, p[1]), std::fmin(lo.z, p[2])};
        hi = Vector3{std::fmax(hi.x, p[0]), std::fmax(hi.y, p[1]), std::fmax(hi.z, p[2])};
    }

    const std::uint8_t* bytes;
    std::uint32_t length;
    int skinned;
    MeshFileResult* result;
    std::uint32_t version = 0;
    std::uint32_t at = 0;
};

} // namespace

int res_parse_mesh_file(const std::uint8_t* bytes, std::uint32_t length, int skinned,
                        MeshFileResult* result) {
    *result = MeshFileResult();
    // All three services are checked before a mesh is made, so this failure has nothing to
    // release.
    if (bytes == nullptr || res_services.createMesh == nullptr ||
        res_services.addMeshSection == nullptr || res_services.addMeshSubset == nullptr) {
        return -1;
    }
    result->mesh = res_services.createMesh();
    if (result->mesh == nullptr) {
        return -1;
    }
    Reader reader(bytes, length, skinned, result);
    // Sections added before the failure go with the mesh. The result is cleared afterwards, so the
    // caller sees neither the released mesh nor a partial box.
    if (reader.run() != 0) {
        if (res_services.releaseMesh != nullptr) {
            res_services.releaseMesh(result->mesh);
        }
        *result = MeshFileResult();
        return -1;
    }
    return 0;
}
