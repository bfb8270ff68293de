/*
 * Loads mesh records from short text descriptions and checks what reaches the renderer, using a
 * set of recording functions in place of the real mesh entries. The fixture copies sample files
 * into the working folder, clears the shared record of calls and installs the functions, so that
 * each test starts from zero counts. A load then passes through section and subset creation into
 * that record, and the tests compare it with the data, detail and state left on the resource. Both
 * the immediate and the queued load are driven, along with unloading, copying, run-time creation
 * and damaged files.
 */
#include "resources/MeshResource.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "tests/resources/FixtureFiles.h"
#include "tests/resources/TypeTestEngine.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// What the renderer's mesh entries were asked: every section (its header
// bytes, version and skinned flag) and every subset.
struct MeshCalls {
    // One entry is stored per accepted section; its vertices and indices stay empty until a subset
    // is added to it.
    struct Section {
        int version = 0;
        int skinned = 0;
        std::vector<std::uint8_t> header;
        std::vector<ResourceMeshVertex> vertices;
        std::vector<std::uint32_t> indices;
    };
    std::vector<Section> sections;
    int meshes = 0;
    int released = 0;
    int built = 0;
    int duplicated = 0;
    // Only the addresses of these bytes are used, as distinct non-null handles for a mesh, a
    // section and a duplicate. Nothing here reads through them, so they must not reach code that
    // treats them as real meshes.
    char fake[16] = {};
};

// The renderer entries are plain functions without a context argument, so they share this one
// object. It has to be reset before each test.
MeshCalls calls;

Mesh* create_mesh() {
    ++calls.meshes;
    return reinterpret_cast<Mesh*>(&calls.fake[0]);
}

// The header as the renderer reads it: version 3's size word and the vertex
// size at 60 when the header holds it.
MeshSection* add_section(Mesh*, int version, const std::uint8_t* bytes, int available, int skinned,
                         ResourceMeshHeader* read) {
    MeshCalls::Section s;
    s.version = version;
    s.skinned = skinned;
    if (version == 3) {
        // The size word itself takes four bytes, so it may only be read when that many remain.
        // Returning null refuses the section and leaves nothing recorded, and the damaged-file
        // rows rely on that.
        if (available < 4) {
            return nullptr;
        }
        read->headerSize = static_cast<int>(sys_read_u32le(bytes));
        // The size counts its own word, so 4 is the least that makes sense. The upper limit keeps
        // the copy below within the bytes supplied: a size of 0x7FFFFFFF is refused here, as is a
        // size of 2.
        if (read->headerSize > available || read->headerSize < 4) {
            return nullptr;
        }
        // The word at offset 60 ends at byte 64, so a shorter header cannot hold it and the vertex
        // size falls back to 44.
        read->vertexSize =
            read->headerSize >= 64 ? static_cast<int>(sys_read_u32le(bytes + 60)) : 44;
        s.header.assign(bytes, bytes + read->headerSize);
    } else {
        // Versions other than 3 carry no size word, so fixed sizes are reported and the header
        // bytes stay unrecorded.
        read->headerSize = version == 1 ? 56 : 52;
        read->vertexSize = 52;
    }
    calls.sections.push_back(s);
    return reinterpret_cast<MeshSection*>(&calls.fake[1]);
}

int add_subset(MeshSection*, const ResourceMeshVertex* vertices, int count,
               const std::uint32_t* indices, int indexCount) {
    // The arrays are copied because the record is examined after the load has returned. The data
    // goes to the newest section, so a section must have been added first, and a second subset
    // would replace the first.
    calls.sections.back().vertices.assign(vertices, vertices + count);
    calls.sections.back().indices.assign(indices, indices + indexCount);
    return 1;
}

void build_mesh(Mesh*) {
    ++calls.built;
}
int needs_build(Mesh*) {
    // The answer depends on the shared build count and not on the mesh passed in: after one build,
    // no mesh needs building until the record is reset.
    return calls.built == 0 ? 1 : 0;
}
Mesh* duplicate_mesh(Mesh*) {
    ++calls.duplicated;
    return reinterpret_cast<Mesh*>(&calls.fake[2]);
}
void release_mesh(Mesh*) {
    ++calls.released;
}

class MeshResourceTest : public TypeTest {
protected:
    void SetUp() override {
        TypeTest::SetUp();
        // Assigning a fresh value clears the counts and sections but leaves the object where it
        // is, so the addresses used as handles do not change.
        calls = MeshCalls();
        res_services.createMesh = create_mesh;
        res_services.addMeshSection = add_section;
        res_services.addMeshSubset = add_subset;
        res_services.buildMesh = build_mesh;
        res_services.meshNeedsBuild = needs_build;
        res_services.duplicateMesh = duplicate_mesh;
        res_services.releaseMesh = release_mesh;
        // The folder must exist before the house is copied into it. The copies also expect an
        // empty working folder, since copy_file without options fails when the target is already
        // there.
        std::filesystem::create_directories("buildings");
        for (const char* name : {"box.msh", "v40.msh", "skinned.mhy", "skinned.bon", "big.msh",
                                 "buildings/house.msh"}) {
            std::filesystem::copy_file(fixture_path(std::string("meshes/") + name), name);
        }
    }

    // A mesh record loaded from its description at once (the engine's
    // immediate load).
    MeshResource* immediate(const std::string& text, uint32_t id = 0x00010001) {
        // The length passed is that of the text without its terminator.
        auto* record = static_cast<MeshResource*>(
            make(UC_MESH, id, nullptr, 0, static_cast<uint32_t>(text.size())));
        // The raised request has to be in place before the load, because it is what selects the
        // immediate path. It is put back to 1 afterwards so that later calls see an ordinary
        // request.
        record->requestedDetail = 1000.0f;
        record->load(text.data(), 1.0f);
        record->requestedDetail = 1.0f;
        return record;
    }

    static std::vector<std::uint8_t> file_bytes(const char* name) {
        void* bytes = nullptr;
        int length = sys_file_read_all(name, &bytes);
        // A failed or empty read gives a length of zero or less, which is turned into an empty
        // vector instead of a backward range. The bytes are copied out before the buffer is freed.
        std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(bytes),
                                      static_cast<std::uint8_t*>(bytes) +
                                          (length > 0 ? length : 0));
        sys_free(bytes);
        return out;
    }
};

TEST_F(MeshResourceTest, AnImmediateLoadReadsTheWholeFileIntoTheMesh) {
    MeshResource* record = immediate("sourcefile box.msh\r\n");
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_TRUE(record->isLoaded());
    MeshData& data = record->data;
    ASSERT_NE(data.mesh, nullptr);
    ASSERT_EQ(calls.sections.size(), 1u);
    const MeshCalls::Section& s = calls.sections[0];
    EXPECT_EQ(s.version, 3);
    EXPECT_EQ(s.skinned, 0);
    ASSERT_EQ(s.vertices.size(), 24u);
    EXPECT_EQ(s.indices.size(), 36u);
    // File centimetres become render decimetres; the alpha is forced to 255.
    EXPECT_FLOAT_EQ(s.vertices[0].position[0], 10.0f);
    EXPECT_FLOAT_EQ(s.vertices[0].position[1], -5.0f);
    EXPECT_EQ(s.vertices[0].normal[0], 1.0f);
    EXPECT_EQ(s.vertices[1].uv[0][0], 1.0f);
    EXPECT_EQ(s.vertices[0].colour, 0xFFFF8040u);
    EXPECT_EQ(data.bound.mode, BOUND_SPHERE);
    // The bounds use a unit ten times larger than the vertices. Half sizes of 10, 5 and 5 give a
    // radius of sqrt(100 + 25 + 25) = sqrt(150), about 12.25, which becomes about 1.225 after the
    // factor 0.1. In the same way, the vertex x of 10 matches the box half width of 1.
    EXPECT_NEAR(data.bound.extent.x, std::sqrt(150.0f) * 0.1f, 1e-6f);
    EXPECT_EQ(data.box.mode, BOUND_AABB);
    EXPECT_FLOAT_EQ(data.box.extent.x, 1.0f);
    EXPECT_FLOAT_EQ(data.box.extent.y, 0.5f);
    EXPECT_FLOAT_EQ(data.box.center.z, 0.0f);
    EXPECT_EQ(data.occluder.mode, BOUND_INF);
    EXPECT_EQ(data.collected, nullptr);
    EXPECT_EQ(data.needsBuild(), 1);
    // Loading leaves the mesh unbuilt; the first update is what builds it.
    EXPECT_EQ(record->update(1.0f, nullptr), 1);
    EXPECT_EQ(calls.built, 1);
    EXPECT_EQ(data.needsBuild(), 0);
}

// Queued loads: the first reads the description, every later one takes at
// most one 64 KiB chunk.
TEST_F(MeshResourceTest, QueuedLoadsTakeOneChunkARequest) {
    const std::string text = "sourcefile big.msh\r\n";
    auto* record = static_cast<MeshResource*>(
        make(UC_MESH, 0x00010001, nullptr, 0, static_cast<uint32_t>(text.size())));
    // The record counts as loaded once the description is read, even though its detail is 0 and no
    // file bytes have been collected.
    EXPECT_EQ(record->load(text.data(), 1.0f), 0.0f);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->data.collectedLength, 0u);
    int requests = 0;
    std::uint32_t before = 0;
    // The later requests pass no text, since the description was already read. The cap of 10000
    // ends the loop if the load never reaches detail 1, and the check after the loop then fails.
    while (record->load(nullptr, 1.0f) != 1.0f && requests < 10000) {
        ++requests;
        EXPECT_LE(record->data.collectedLength, before + 65536u);
        before = record->data.collectedLength;
        // The pause gives an outstanding read time to finish before the next request.
        sys_sleep(1.0f);
    }
    EXPECT_EQ(record->detail, 1.0f);
    // A file of n whole chunks needs at least n requests before the one that reports completion,
    // which the loop does not count.
    EXPECT_GE(requests, static_cast<int>(file_bytes("big.msh").size() / 65536));
    ASSERT_EQ(calls.sections.size(), 1u);
    // The grid has 14641 vertices, well below the limit of 65536 that the damaged-file rows probe.
    EXPECT_EQ(calls.sections[0].vertices.size(), 121u * 121u);
    // A request of detail 0 reads nothing.
    EXPECT_EQ(record->load(nullptr, 0.0f), 0.0f);
}

TEST_F(MeshResourceTest, SkinnedNamesBonesBuildingsAndOccluderRectangles) {
    MeshResource* skinned = immediate("sourcefile skinned.mhy\r\nflags 8\r\n", 0x00010001);
    EXPECT_EQ(skinned->data.flags, RES_MESH_SKINNED | RES_MESH_READ_BONES);
    ASSERT_EQ(calls.sections.size(), 2u);
    EXPECT_EQ(calls.sections[0].skinned, 1);
    EXPECT_EQ(calls.sections[1].vertices[0].weights[0], 0.5f);
    EXPECT_EQ(calls.sections[1].vertices[2].weights[1], 1.0f);
    ASSERT_EQ(skinned->data.boneCount, 2u);
    const MeshBone& arm = skinned->data.bones[1];
    EXPECT_EQ(arm.id, 2);
    // The bone name keeps the line end of the text it was read from, so it is five characters long
    // and not three.
    EXPECT_STREQ(arm.name, "arm\r\n");
    EXPECT_EQ(arm.matrix[0], 1.0f);
    EXPECT_FLOAT_EQ(arm.matrix[13], 10.0f);
    EXPECT_FLOAT_EQ(arm.matrix[14], 5.0f);
    EXPECT_EQ(arm.matrix[15], 1.0f);
    EXPECT_EQ(arm.matrix[11], 0.0f);
    EXPECT_EQ(arm.second[5], 1.0f);

    static const struct {
        const char* text;
        int mode;
        Vector3 centre;
        Vector3 half;
        std::uint32_t flags;
    } rows[] = {
        // Half depth 0.5 becomes 2.0, the upper z face kept at 0.5.
        {"sourcefile buildings/house.msh\r\n", BOUND_AABB, {0, 0, -1.5f}, {2, 1.5f, 2}, 2},
        {"sourcefile buildings/house.msh\r\noc_rect 3\r\n", BOUND_INF, {0, 0, 0}, {0, 0, 0}, 4},
        {"sourcefile box.msh\r\noc_rect 1 2\r\n", BOUND_AABB, {0.5f, 1, 1}, {0.5f, 0, 1}, 2},
        {"sourcefile box.msh\r\noc_rect -1 -2 3 4\r\n", BOUND_AABB, {1, 1, 1}, {2, 0, 3}, 2},
    };
    uint32_t id = 0x00010002;
    // Each row gets an id of its own, because the records of earlier rows still exist. For
    // "oc_rect -1 -2 3 4" the x range -1 to 3 gives centre 1 and half width 2, and the z range -2
    // to 4 gives centre 1 and half depth 3. With two numbers the rectangle starts at the origin,
    // so "1 2" gives centres 0.5 and 1.
    for (const auto& row : rows) {
        MeshResource* record = immediate(row.text, id++);
        const Bound& o = record->data.occluder;
        EXPECT_EQ(o.mode, row.mode) << row.text;
        EXPECT_EQ(record->data.flags, row.flags) << row.text;
        // Centre and extent are compared only for a box; the row with a single number yields no
        // rectangle, so its zeros are placeholders.
        if (row.mode == BOUND_AABB) {
            EXPECT_FLOAT_EQ(o.center.x, row.centre.x) << row.text;
            EXPECT_FLOAT_EQ(o.center.y, row.centre.y) << row.text;
            EXPECT_FLOAT_EQ(o.center.z, row.centre.z) << row.text;
            EXPECT_FLOAT_EQ(o.extent.x, row.half.x) << row.text;
            EXPECT_FLOAT_EQ(o.extent.y, row.half.y) << row.text;
            EXPECT_FLOAT_EQ(o.extent.z, row.half.z) << row.text;
        }
    }
}

// A budget unload keeps a run-time mesh and marks it used; a forced one drops
// it. Clones copy only loaded meshes.
TEST_F(MeshResourceTest, UnloadsAndCopies) {
    MeshResource* record = immediate("sourcefile v40.msh\r\n");
    ASSERT_EQ(calls.sections.size(), 1u);
    EXPECT_EQ(calls.sections[0].vertices[0].colour, 0xFFFFFFFFu);
    MeshData copy;
    EXPECT_EQ(record->data.copyTo(&copy), 1);
    EXPECT_EQ(calls.duplicated, 1);
    // The copy receives the duplicated mesh and the bounds but not the stream, so it does not take
    // part in the source's reading.
    EXPECT_EQ(copy.stream, nullptr);
    EXPECT_EQ(copy.box.extent.x, record->data.box.extent.x);
    record->flags |= RIF_UNREPRODUCABLE;
    // The return value tells whether the record is still loaded: 1 here, where the mesh is kept,
    // and 0 after the forced unload.
    EXPECT_EQ(record->unload(0), 1);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_NE(record->data.mesh, nullptr);
    EXPECT_EQ(record->unload(1), 0);
    EXPECT_FALSE(record->isLoaded());
    EXPECT_EQ(record->data.mesh, nullptr);
    // Only the record's own mesh has been released; the duplicate still belongs to the copy.
    EXPECT_EQ(calls.released, 1);
    MeshData empty;
    // With no mesh in the source, nothing is duplicated and the result is 0.
    EXPECT_EQ(empty.copyTo(&copy), 0);
}

TEST_F(MeshResourceTest, RunTimeMeshesCarryTheirFileName) {
    ResourceRef parent;
    Resource* none = res_create_mesh(parent, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->dataLength, 0u);
    EXPECT_NE(none->flags & RIF_UNREPRODUCABLE, 0u);
    EXPECT_STREQ(none->alias, "_mesh");
    ResourceRef handle;
    handle.bind(none);
    handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(none->isLoaded());
    EXPECT_EQ(none->detail, 1.0f);
    // Acquiring the nameless record takes it to full detail without creating a mesh, leaving the
    // mesh for the caller to supply.
    EXPECT_EQ(calls.meshes, 0);

    Resource* named = res_create_mesh(parent, "box.msh");
    ASSERT_NE(named, nullptr);
    // The generated description is 11 characters of keyword and space, 7 of file name, 2 of line
    // end and the terminator: 21 bytes. The comparison below covers the terminator too, and the
    // offset field holds the address of this text in memory.
    ASSERT_EQ(named->dataLength, 21u);
    EXPECT_EQ(
        std::memcmp(reinterpret_cast<const char*>(named->dataOffset), "sourcefile box.msh\r\n", 21),
        0);
    handle.bind(named);
    handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(named->detail, 1.0f);
    EXPECT_EQ(calls.sections.size(), 1u);
}

// A missing file, a file the parser refuses and a description without a
// file end the immediate load at once at detail 0; the first two set the
// failed bit, and no mesh is left.
TEST_F(MeshResourceTest, FailingFilesMakeNoMeshAndNeverHang) {
    std::vector<std::uint8_t> box = file_bytes("box.msh");
    // Works on a copy, so each row damages one word of an otherwise intact file.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = box;
        sys_write_u32le(&bytes[at], value);
        return bytes;
    };
    // The offset of the vertex count: 8 bytes of magic and version, then a header of 136 bytes.
    // This is 144.
    const std::size_t vertices = 8 + 136;
    // The offset of the triangle count: past the vertex count word and 24 vertices of 44 bytes, so
    // 144 + 4 + 1056 = 1204. The first corner index follows at 1208.
    const std::size_t triangles = vertices + 4 + 24 * 44;
    static const struct Row {
        const char* what;
        int kind; // 0 cut at n, 1 patched at n with value
        std::size_t at;
        std::uint32_t value;
    } rows[] = {
        {"cut in the header", 0, 60, 0},
        {"cut in the vertices", 0, vertices + 300, 0},
        {"cut in the triangles", 0, triangles + 20, 0},
        {"cut in the closing 0", 0, 0, 2},
        {"header past the end", 1, 8, 0x7FFFFFFF},
        {"header of 2 bytes", 1, 8, 2},
        {"vertex size past the end", 1, 8 + 60, 0x40000000},
        {"negative vertex size", 1, 8 + 60, 0xFFFFFFF0u},
        {"more than 65536 vertices", 1, vertices, 65537},
        {"vertex count past the end", 1, vertices, 60000},
        {"triangle count past the end", 1, triangles, 0x20000000},
        {"corner not below N", 1, triangles + 4, 24},
        {"version 4", 1, 4, 4},
    };
    uint32_t id = 0x00010001;
    for (const Row& row : rows) {
        std::vector<std::uint8_t> bytes;
        if (row.kind == 0) {
            // For a cut, the value is the number of bytes to drop from the end; when it is 0 the
            // file is shortened to the given offset instead.
            bytes.assign(box.begin(), box.end() - static_cast<long>(row.value));
            if (row.value == 0) {
                bytes.resize(row.at);
            }
        } else {
            bytes = patched(row.at, row.value);
        }
        ASSERT_EQ(sys_file_save("damaged.msh", bytes.data(), static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
        int sectionsBefore = calls.meshes;
        MeshResource* record = immediate("sourcefile damaged.msh\r\n", id++);
        EXPECT_EQ(record->detail, 0.0f) << row.what;
        EXPECT_EQ(record->data.mesh, nullptr) << row.what;
        EXPECT_NE(record->state & RES_STATE_LOAD_FAILED, 0u) << row.what;
        // The totals are compared before the record is deleted, so the failing load itself must
        // have released the mesh it created.
        EXPECT_EQ(calls.released, calls.meshes) << row.what;
        EXPECT_EQ(calls.meshes, sectionsBefore + 1) << row.what;
        delete record;
    }
    MeshResource* missing = immediate("sourcefile missing.msh\r\n", id++);
    EXPECT_EQ(missing->detail, 0.0f);
    EXPECT_NE(missing->state & RES_STATE_LOAD_FAILED, 0u);
    // Without a file there is nothing to fail, so the failed bit stays clear and the radius from
    // the description still becomes the bounding sphere.
    MeshResource* nameless = immediate("radius 2.5\r\n", id++);
    EXPECT_EQ(nameless->detail, 0.0f);
    EXPECT_EQ(nameless->state & RES_STATE_LOAD_FAILED, 0u);
    EXPECT_EQ(nameless->data.bound.mode, BOUND_SPHERE);
    EXPECT_EQ(nameless->data.bound.extent.x, 2.5f);
}

TEST_F(MeshResourceTest, AWrongMagicIsFatal) {
    std::vector<std::uint8_t> bytes = file_bytes("box.msh");
    bytes[0] = 'X';
    sys_file_save("bad.msh", bytes.data(), static_cast<int>(bytes.size()));
    // The load ends the process, so it runs in a child process, and the message is matched against
    // what that child writes to standard error.
    EXPECT_EXIT(immediate("sourcefile bad.msh\r\n"), testing::ExitedWithCode(255),
                "Invalid mesh stream: bad.msh");
}

} // namespace
