#pragma once

#include "platform/T_List.h"
#include "render/MeshMaterial.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/MaterialState.h"

#include <cstdint>

class Mesh;
class MeshSubset;
struct Matrix4;
struct MeshBatch;

// Bits of a section's vertex format code (the section's own code; the
// Direct3D FVF is derived from it). The record holds the parts in this order:
// position, blend weights, normal, diffuse, specular, texture sets 0..n-1.
enum MeshFormatBit : std::uint32_t {
    RND_VF_POSITION = 0x1,
    RND_VF_NORMAL = 0x2,
    RND_VF_DIFFUSE = 0x4,
    RND_VF_SPECULAR = 0x8,
    RND_VF_SET_COUNT_SHIFT = 4,    // bits 4-7: texture sets, 0 to 8
    RND_VF_WEIGHT_COUNT_SHIFT = 8, // bits 8-10: blend weights, 0 to 3
    RND_VF_SET_SIZE_SHIFT = 16,    // bits 16 + 2i: floats of set i less one
};

// The formats in use: screen quads and paint meshes; the plain, the
// three-set and the skinned (two blend weights) mesh formats.
constexpr std::uint32_t RND_VF_QUAD = 0x10011;
constexpr std::uint32_t RND_VF_PLAIN = 0x1001F;
constexpr std::uint32_t RND_VF_MESH = 0x15003F;
constexpr std::uint32_t RND_VF_SKINNED = 0x15023F;

// Bit 31 of the section flags marks an indexed section; every section the
// system makes uses RND_SECTION_INDEXED | 1.
constexpr std::uint32_t RND_SECTION_INDEXED = 0x80000000u;
constexpr std::uint32_t RND_SECTION_FLAGS = 0x80000001u;

// Index kinds: 8-, 16- and 32-bit indices. Batches are drawn with 16-bit ones.
constexpr int RND_INDEX_8 = 1;
constexpr int RND_INDEX_16 = 2;
constexpr int RND_INDEX_32 = 3;

// The most vertices one batch holds (16-bit indices).
constexpr int RND_BATCH_MOST_VERTICES = 65536;

// The current-vertex scratch of a section: what packing and unpacking move.
struct MeshVertex {
    float position[3];
    float normal[3];
    std::uint32_t diffuse;
    std::uint32_t specular;
    float texture[8][4]; // u, v, w, q of each set
    float weights[3];
};

// One material's geometry inside a mesh: subsets of vertices and indices
// packed into draw batches (MeshBatch) that are refilled only when something
// changed. Callers fill and change subsets one vertex at a time through the
// section's current-vertex scratch and cursors (one subset at a time). A
// section lives as long as its reference count; its batches are released by
// a buffer-release job on the job worker, never on the caller's thread.
// Game thread.
class MeshSection {
public:
    int references = 1;
    MeshVertex current = {};
    std::uint32_t currentIndex = 0;
    std::int32_t vertexCursor = 0;
    std::int32_t indexCursor = 0;

    // Offsets inside one vertex record; -1 for a part the format lacks.
    std::int32_t weightOffset[3] = {-1, -1, -1};
    std::int32_t normalOffset = -1;
    std::int32_t diffuseOffset = -1;
    std::int32_t specularOffset = -1;
    std::int32_t textureOffset[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t textureFloats[8] = {};
    std::int32_t weightCount = 0;
    std::int32_t textureSets = 0;
    std::int32_t stride = 0;
    std::int32_t indexSize = 0; // 1, 2 or 4; 0 for a section without indices

    std::uint32_t format = 0;
    std::int32_t indexKind = 0;
    std::int32_t needsBuild = 1;
    std::uint32_t flags = 0;
    T_List pending;
    std::uint32_t fvf = 0;
    MeshBatch** batches = nullptr;
    std::int32_t batchCount = 0;
    MeshMaterial material = {};
    // What the driver draws: the drawing code fills it from each batch, with
    // state as its material, before drawing the batch.
    DrawBatch drawLink = {};
    // Compiled from the material at creation; the scene code fills the
    // texture slots per item.
    MaterialState state = {};
    Mesh* owner = nullptr;
    std::int32_t limit = 0; // batch vertex limit; 0 none
    std::int32_t totalVertices = 0;
    std::int32_t totalIndices = 0;

    MeshSection() = default;
    MeshSection(const MeshSection&) = delete;
    MeshSection& operator=(const MeshSection&) = delete;
};

// The Direct3D FVF, stride and offsets of a vertex format code.
void rnd_section_layout(MeshSection* section, std::uint32_t format);

// A new section (reference count 1, needs a build, no batches or subsets) of
// owner, which does not enter it in its array; null when it cannot be made.
MeshSection* CMS_Init(Mesh* owner, std::uint32_t flags, const MeshMaterial& material,
                      std::uint32_t format, int indexKind, int limit);
// A subset of the counts with its data, appended to the pending list; the
// live-vertex counter grows. "CMS_Addsubset: cannot create subset" (fatal)
// and null when it cannot be made.
MeshSubset* CMS_Addsubset(MeshSection* section, int vertexCount, int indexCount, std::uint32_t tag);
// Deletes the subset; the section needs a build. Always 1.
int CMS_Removesubset(MeshSubset* subset);
// Copies of the source's built subsets (counts, tag, bytes) added to
// section, which then needs a build; the source is built (forced).
void CMS_Copy(MeshSection* section, MeshSection* source);
// For each matrix i, copies of the built subsets of section into target (a
// new section of the same owner, flags, material, formats and limit, entered
// in no mesh, when null), positions moved by the row-vector matrix and
// normals by its upper 3 x 3 (not renormalised); out[i] (when out is given)
// the last subset made for matrix i. The target is built (forced); result the
// target.
MeshSection* CMS_Copytransformed(MeshSection* section, MeshSection* target, int n,
                                 const Matrix4* matrices, MeshSubset** out);
// Packs pending subsets into batches and refills the buffers of batches whose
// contents changed (every batch when forced); nothing unless the section
// needs a build. A batch holds fewer vertices than a nonzero limit, and never
// more than RND_BATCH_MOST_VERTICES; a subset that fits no batch of the limit
// gets one of its own when it has at most RND_BATCH_MOST_VERTICES vertices,
// else it stays pending, unbuilt.
void CMS_Build(MeshSection* section, int force);
// The next built subset after previous (null: the first), batches in order;
// *batch is the batch index, carried between calls. Null at the end.
MeshSubset* CMS_Nextsubset(MeshSection* section, int* batch, MeshSubset* previous);
// Whether the section is drawn with alpha blending.
int CMS_Isblended(const MeshSection* section);
// Destroys a section whose last reference has gone: its subsets go back to
// the pool, the record is freed; its batch array is left to the
// buffer-release job the caller submits.
void CMS_Release(MeshSection* section);
// Drops one reference; at 0 the section is destroyed (CMS_Release) and its
// batches released by a job. For sections outside any mesh.
void CMS_Drop(MeshSection* section);
// Recomputes the batches' counted counts and the section totals.
void CMS_Count(MeshSection* section);
// Writes one section of the mesh file to the open file handle.
void CMS_Write(MeshSection* section, int file);
// Takes the section's batch array over into a buffer-release job, which the
// caller submits with rnd_submit_batch_release; null when there are none.
class Job* rnd_take_batch_release(MeshSection* section);
void rnd_submit_batch_release(class Job* job);
// Returns once every submitted buffer-release job has run; the device's
// release waits for them, as their buffers belong to it.
void rnd_wait_batch_releases();

// The vertex and index cursors of one subset, through its section's scratch.
// Seeks: mode 0 to n (below the vertex count), mode 1 to count - n (1 <= n <=
// count), mode 2 to cursor + n (inside the subset); on success the vertex is
// unpacked and 1 answered, else 0 with the cursor unchanged.
int CMS_Seekvertex(MeshSubset* subset, int mode, int n);
int CMS_Firstvertex(MeshSubset* subset);
// Unpacks the vertex at the cursor (nothing at or past the end).
void CMS_Getvertex(MeshSubset* subset);
// Packs the scratch at the cursor and advances; whether the cursor is still
// inside the subset. It does not unpack the next vertex.
int CMS_Nextvertex(MeshSubset* subset);
int CMS_Seekindex(MeshSubset* subset, int mode, int n);
int CMS_Firstindex(MeshSubset* subset);
int CMS_Nextindex(MeshSubset* subset);
// The subset's section needs a build (after its built vertices changed).
void CMS_Setdirty(MeshSubset* subset);
// Writes x, y and z into one component of the scratch: 0 the position, 1 the
// normal, 2 to 9 the first three floats of texture set 0 to 7; w is not
// stored; other components change nothing.
void CMS_Setcomponent(MeshSection* section, int component, float x, float y, float z, float w);
