/*
 * Builds mesh files in memory with MeshFileWriter, parses them with phys_parse_mesh and checks the
 * resulting shape or the refusal. A file is a magic word and a version, then sections of header,
 * vertices and triangles, then a closing word of four bytes. The first tests cover units, layouts
 * by version, joined sections and normals. The later ones damage or cut the bytes, and a refused
 * file must leave the shape empty. The last one covers the wrapping of texture coordinates.
 */
#include "physics/phys_mesh_parse.h"

#include "physics/CollisionShape.h"
#include "physics/MeshTriangle.h"

#include "tests/fixtures/mesh_file_writer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A mesh read from bytes, freed with the test.
struct Parsed {
    // Most callers pass a temporary vector that is gone after this constructor, so the mesh must
    // hold its own arrays and not point into the bytes.
    explicit Parsed(const std::vector<unsigned char>& bytes) {
        result = phys_parse_mesh(bytes.data(), long(bytes.size()), mesh);
    }
    // Runs after a refused file too, where the arrays are null.
    ~Parsed() { mesh.freeMesh(); }
    int result;
    CollisionShape mesh;
};

// The second coordinate pair has a negative u of -1.25, which the reader must turn into 0.75. The
// corners reach scale along x and half of that along y and z, so swapped axes show up.
MeshFileSection triangle_section(float scale = 1) {
    MeshFileSection s;
    s.positions = {{scale, 0, 0}, {0, scale * 0.5f, 0}, {0, 0, scale * 0.5f}};
    s.uv = {{0.25f, 0.5f}, {-1.25f, 3.5f}, {1.0f, 2.0f}};
    s.indices = {0, 1, 2};
    return s;
}

std::vector<unsigned char> one_section_file(uint32_t version, const MeshFileSection& s) {
    MeshFileWriter w(version);
    w.section(s);
    w.end();
    return w.bytes;
}

void expect_vector(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-6);
    EXPECT_NEAR(v.y, y, 1e-6);
    EXPECT_NEAR(v.z, z, 1e-6);
}

struct LayoutRow {
    const char* name;
    uint32_t version;
    uint32_t header;
    uint32_t stride;
    // States whether the stride leaves room for coordinates; if not, the reader has to supply
    // defaults.
    bool hasUv;
};

} // namespace

TEST(MeshParse, CentimetresBecomeMetresWithBoxRadiusAndNormals) {
    Parsed p(one_section_file(3, triangle_section()));
    ASSERT_EQ(p.result, 0);
    ASSERT_EQ(p.mesh.vertexCount, 3);
    ASSERT_EQ(p.mesh.triangleCount, 1);
    expect_vector(p.mesh.vertices[0], 1, 0, 0); // written as (100, 0, 0)
    expect_vector(p.mesh.vertices[1], 0, 0.5f, 0);
    // Measured from the origin to the farthest vertex, 1 + 0.05. From the middle of the box it
    // would be about 0.61 + 0.05.
    EXPECT_FLOAT_EQ(p.mesh.boundingRadius, 1.05f);
    expect_vector(p.mesh.halfExtents, 0.5f, 0.25f, 0.25f);
    // For a parsed mesh this is the middle of the bounding box and not a centre of mass: x runs
    // from 0 to 1, so 0.5.
    expect_vector(p.mesh.coreOffset, 0.5f, 0.25f, 0.25f);
    const MeshTriangle& face = p.mesh.triangles[0];
    EXPECT_EQ(face.cornerCount, 3u);
    EXPECT_EQ(face.corners[0], 0u);
    EXPECT_EQ(face.corners[2], 2u);
    // (V1 - V0) x (V2 - V1) = (-1, 0.5, 0) x (0, -0.5, 0.5), normalised.
    float k = 1 / std::sqrt(0.0625f + 0.25f + 0.25f);
    expect_vector(face.normal, 0.25f * k, 0.5f * k, 0.5f * k);
}

TEST(MeshParse, EachVersionReadsItsHeaderStrideAndTextureCoordinates) {
    const LayoutRow rows[] = {
        {"version 1", 1, 56, 52, true},
        {"version 2", 2, 52, 52, true},
        {"version 3, 56-byte header", 3, 56, 44, true},
        {"version 3, stride from byte 60", 3, 64, 52, true},
        {"version 3, long header", 3, 80, 36, true},
        {"version 3, no room for coordinates", 3, 64, 32, false},
        {"version 3, positions only", 3, 64, 12, false},
    };
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(row.name);
        MeshFileSection s = triangle_section();
        // Tells the writer how to lay out the section; the version decides how the reader finds
        // the stride.
        s.headerSize = row.header;
        s.stride = row.stride;
        Parsed p(one_section_file(row.version, s));
        ASSERT_EQ(p.result, 0);
        ASSERT_EQ(p.mesh.vertexCount, 3);
        // The last vertex is checked because a wrong stride still reads the first one correctly.
        expect_vector(p.mesh.vertices[2], 0, 0, 0.5f);
        // Six floats per triangle, a (u, v) pair for each corner in turn.
        const float* uv = p.mesh.meshExtra;
        if (row.hasUv) {
            const float expected[6] = {0.25f, 0.5f, 0.75f, 3.5f, 1.0f, 2.0f};
            for (int i = 0; i < 6; ++i) {
                EXPECT_FLOAT_EQ(uv[i], expected[i]) << i;
            }
        } else {
            // Default corners (0, 0), (1, 0) and (0, 1), so that a triangle without coordinates
            // still spans an area of texture.
            const float expected[6] = {0, 0, 1, 0, 0, 1};
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(uv[i], expected[i]) << i;
            }
        }
    }
}

TEST(MeshParse, AFiftySixByteHeaderNeverLooksAtByteSixty) {
    // With H = 56 the word at header byte 60 is the second word of the first
    // vertex; any value there must leave the 44-byte stride in place.
    MeshFileSection s = triangle_section();
    s.positions[0] = Vector3{0.07f, 0, 0}; // its y field lies at section byte 64
    Parsed p(one_section_file(3, s));
    ASSERT_EQ(p.result, 0);
    // Vertex 1 is the first whose place depends on the stride, so it would come out wrong if the
    // stride were taken from the vertex data.
    expect_vector(p.mesh.vertices[1], 0, 0.5f, 0);
}

TEST(MeshParse, LaterSectionsShiftTheirCornersByTheVerticesBeforeThem) {
    MeshFileWriter w(3);
    MeshFileSection first = triangle_section();
    MeshFileSection second;
    second.positions = {{2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    // Indices are local to their section. Three vertices come before it, so 0 becomes 3 and 3
    // becomes 6.
    second.indices = {0, 1, 2, 2, 1, 3};
    second.headerSize = 64;
    second.stride = 32; // no coordinates in this section
    w.section(first);
    w.section(second);
    w.end();
    Parsed p(w.bytes);
    ASSERT_EQ(p.result, 0);
    ASSERT_EQ(p.mesh.vertexCount, 7);
    ASSERT_EQ(p.mesh.triangleCount, 3);
    EXPECT_EQ(p.mesh.triangles[1].corners[0], 3u);
    EXPECT_EQ(p.mesh.triangles[2].corners[2], 6u);
    expect_vector(p.mesh.vertices[p.mesh.triangles[2].corners[2]], 2, 1, 1);
    EXPECT_FLOAT_EQ(p.mesh.meshExtra[2], 0.75f); // first section's coordinates
    // Triangle 1 starts at float 6, and float 2 within it is the u of its second corner. Each
    // section decides for itself between read and default coordinates.
    EXPECT_EQ(p.mesh.meshExtra[6 + 2], 1);       // second section's defaults
    EXPECT_FLOAT_EQ(p.mesh.boundingRadius, std::sqrt(6.0f) + 0.05f);
    // One box spans both sections: its low x of 0 comes from the first and its high x of 2 from
    // the second.
    expect_vector(p.mesh.halfExtents, 1, 0.5f, 0.5f);
    expect_vector(p.mesh.coreOffset, 1, 0.5f, 0.5f);
}

TEST(MeshParse, DegenerateTrianglesKeepAZeroNormal) {
    MeshFileSection s = triangle_section();
    // The degenerate triangle is kept, so triangle numbers still match the file, and the sound one
    // after it must get its normal as usual.
    s.indices = {0, 1, 1, 0, 1, 2};
    Parsed p(one_section_file(3, s));
    ASSERT_EQ(p.result, 0);
    expect_vector(p.mesh.triangles[0].normal, 0, 0, 0);
    EXPECT_NEAR(p.mesh.triangles[1].normal.length(), 1, 1e-6);
}

TEST(MeshParse, BrokenFilesAreRefusedAndLeaveNothing) {
    struct Broken {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Broken> rows;
    rows.push_back({"empty", {}});
    rows.push_back({"magic only", {'O', 'S', 'T', 'O'}});
    MeshFileSection s = triangle_section();
    rows.push_back({"version 0", one_section_file(0, s)});
    rows.push_back({"version 4", one_section_file(4, s)});
    rows.push_back({"no section", [] {
                        MeshFileWriter w(3);
                        w.end();
                        return w.bytes;
                    }()});
    MeshFileSection noTriangles = s;
    noTriangles.indices.clear();
    rows.push_back({"no triangle", one_section_file(3, noTriangles)});
    MeshFileSection outOfRange = s;
    // With three vertices the highest valid corner is 2, so 3 is the first value out of range.
    outOfRange.indices = {0, 1, 3};
    rows.push_back({"corner not below the vertex count", one_section_file(3, outOfRange)});
    MeshFileSection shortHeader = s;
    // For version 3 a header has either 56 bytes or at least 64; 60 would end before the stride
    // field at byte 60.
    shortHeader.headerSize = 60;
    rows.push_back({"version 3 header under 64", one_section_file(3, shortHeader)});
    MeshFileSection tinyStride = s;
    tinyStride.headerSize = 64;
    tinyStride.stride = 12;
    // Writes 8 into the stride field while the data keeps its 12 bytes per vertex, so the field
    // alone is at fault. A position of three floats needs 12.
    tinyStride.strideField = 8;
    rows.push_back({"stride under 12", one_section_file(3, tinyStride)});
    std::vector<unsigned char> hugeCount = one_section_file(3, s);
    // Magic and version take 8 bytes and the header 56. The low byte ff and the high byte 7f turn
    // the count of 3 into 0x7f0000ff, still positive as a signed number, but its product with the
    // stride of 44 would overflow 32 bits.
    hugeCount[8 + 56] = 0xff; // vertex count 0x......ff
    hugeCount[8 + 59] = 0x7f;
    rows.push_back({"vertex count past the end", hugeCount});
    std::vector<unsigned char> hugeTriangles = one_section_file(3, s);
    // Skips the file start, the header, the vertex count and three vertices of 44 bytes, then sets
    // the high byte of the triangle count, which adds 0x40000000.
    hugeTriangles[8 + 56 + 4 + 3 * 44 + 3] = 0x40;
    rows.push_back({"triangle count past the end", hugeTriangles});
    std::vector<unsigned char> headerPastEnd = one_section_file(3, triangle_section());
    uint32_t big = 0x7fff0000;
    // Overwrites the first word of the section, the header size. Added to an offset it must be
    // compared with the file length without wrapping.
    std::memcpy(&headerPastEnd[8], &big, 4);
    rows.push_back({"header past the end", headerPastEnd});
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.name);
        Parsed p(row.bytes);
        EXPECT_EQ(p.result, PHYS_MESH_INVALID);
        // A refusal must leave counts at 0 and pointers null, also when the fault lies behind data
        // that was already read.
        EXPECT_EQ(p.mesh.vertexCount, 0);
        EXPECT_EQ(p.mesh.triangleCount, 0);
        EXPECT_EQ(p.mesh.vertices, nullptr);
        EXPECT_EQ(p.mesh.triangles, nullptr);
        EXPECT_EQ(p.mesh.meshExtra, nullptr);
    }
}

TEST(MeshParse, EveryTruncationIsRefusedExceptRightAfterASection) {
    MeshFileWriter w(3);
    w.section(triangle_section());
    size_t firstEnd = w.bytes.size(); // the bytes may end after any whole section
    MeshFileSection second = triangle_section(2);
    // The second section has another header size and stride, so the cuts run through both kinds of
    // layout.
    second.headerSize = 64;
    second.stride = 48;
    w.section(second);
    w.end();
    const std::vector<unsigned char>& full = w.bytes;
    for (size_t cut = 0; cut < full.size(); ++cut) {
        // Copied into a buffer of exactly that size, so any read past it is
        // caught by the sanitizer build.
        std::vector<unsigned char> part(full.begin(), full.begin() + long(cut));
        Parsed p(part);
        // Two cuts are accepted: after the first section, and after the second, where just the
        // closing four bytes are gone. Any other cut falls inside a word or a section and must be
        // refused.
        EXPECT_EQ(p.result == 0, cut == firstEnd || cut == full.size() - 4) << "cut at " << cut;
    }
}

TEST(MeshParse, NegativeTextureCoordinatesKeepTheirFractionAndNeverHang) {
    const struct {
        float in;
        float out;
    } rows[] = {
        {-1.25f, 0.75f},
        {-0.25f, 0.75f},
        {-3.0f, 0.0f},
        {3.5f, 3.5f},
        {0.0f, 0.0f},
        {-1e30f, 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
    };
    for (const auto& row : rows) {
        // Just negative values are wrapped: -1.25 + 2 = 0.75, while 3.5 stays. At -1e30 adding 1
        // changes nothing in a float, so a loop that counts up to zero would not end, and such
        // values become 0.
        EXPECT_EQ(phys_mesh_wrap_uv(row.in), row.out) << row.in;
    }
    // NaN does not equal itself, so it cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(phys_mesh_wrap_uv(std::nanf(""))));

    MeshFileSection s = triangle_section();
    // Sends the two extreme values through the whole parser, one as u and one as v of the first
    // corner.
    s.uv[0] = {-1e30f, -std::numeric_limits<float>::infinity()};
    Parsed p(one_section_file(3, s));
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.mesh.meshExtra[0], 0);
    EXPECT_EQ(p.mesh.meshExtra[1], 0);
}
