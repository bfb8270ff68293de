#pragma once

#include "platform/Bound.h"
#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

class ChunkStream;
class Mesh;

// Bits of MeshData::flags.
enum MeshDataFlag : std::uint32_t {
    RES_MESH_SKINNED = 1u << 0,       // the file name ends in "y" or "Y"
    RES_MESH_OCCLUDER = 1u << 1,      // the occluder is set
    RES_MESH_OC_RECT_SHORT = 1u << 2, // "oc_rect" gave fewer than two values
    RES_MESH_READ_BONES = 1u << 3,    // the ".bon" file beside the mesh is read
};

// One bone of a ".bon" file.
struct MeshBone {
    std::int32_t id = 0;
    char name[32] = {}; // the line as read, at most 31 characters
    float matrix[16] = {};
    float second[16] = {}; // the identity
};

// The data object of a mesh: the stream of its file, the bytes collected so
// far, the renderer's mesh once the file is parsed, its bounding volumes and
// the bones of its ".bon" file.
class MeshData : public ResourceData {
public:
    MeshData();
    ~MeshData();
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    int copyTo(ResourceData* target) override;
    ChunkStream* chunkStream() override { return stream; }
    int needsBuild() override;

    // The renderer builds the mesh's draw batches (when there is a mesh).
    void build();
    // Releases the mesh, frees the bones, the collected bytes and the source
    // name, stops and deletes the stream; the bounds stay.
    void drop();

    ChunkStream* stream = nullptr;
    char* sourceName = nullptr;
    std::uint8_t* collected = nullptr;
    std::uint32_t collectedLength = 0;
    Bound bound;
    Bound box;
    Bound occluder;
    Mesh* mesh = nullptr;
    std::uint32_t boneCount = 0;
    MeshBone* bones = nullptr;
    std::uint32_t flags = 0;
    std::uint32_t id = 0;
    // A collection that could not grow: the file fails when it ends.
    bool lost = false;
};

// A mesh (UC_MESH): its description names the mesh file ("sourcefile"), the
// flags, a radius until the file is read and an occluder rectangle
// ("oc_rect"). The file is streamed in 64 KiB chunks, one chunk a load
// request (all of it in an immediate load), then parsed into the renderer's
// mesh (res_parse_mesh_file). A file that cannot be opened, read or parsed
// leaves no mesh and marks the record failed. Game thread.
class MeshResource : public Resource {
public:
    explicit MeshResource(const ResourceDescriptor& descriptor);
    ~MeshResource() override;

    ResourceData* getData(float) override { return &data; }
    int isUpdateable() override { return 1; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;
    int update(float detail, T_List* deferred) override;

    MeshData data;

private:
    void readDescription(const void* bytes);
    // One step of reading the file: 1.0 once parsed, 0.0 before, -1.0 when
    // the stream or the file failed.
    float streamStep();
    void failed();
};

// The factory of UC_MESH.
Resource* res_make_mesh(const ResourceDescriptor& descriptor, const Bound* bound, uint32_t extra);
