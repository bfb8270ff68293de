#pragma once

#include "render/MeshMaterial.h"

#include <cstdint>

class MeshSection;

// The renderer's drawable geometry: a list of sections (MeshSection), each
// with one material, one vertex format and one index kind. Read from mesh
// files by the mesh resource, built at run time by the scene code, particles,
// decals and screen quads, written back as mesh files by CM_Write. The mesh
// owns its sections' references; releasing it hands their device buffers to
// jobs on the job worker. Game thread.
class Mesh {
public:
    Mesh() = default;
    // Releases what is left (CM_Release).
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::uint32_t unused = 0;
    std::uint32_t sectionCount = 0;
    MeshSection** sections = nullptr; // grown and shrunk by one entry at a time
    // The formats sections are checked against.
    std::uint32_t format = 0;
    std::uint32_t indexKind = 0;
    std::uint32_t sectionFlags = 0;
    std::uint32_t buildFlag = 0;
};

// An empty mesh.
Mesh* CM_Init(std::uint32_t sectionFlags, std::uint32_t format, int indexKind);
// Appends a new section with a copy of the material and returns it; with
// check set, null (nothing added) when a format differs from the mesh's.
MeshSection* CM_Addsection(Mesh* mesh, std::uint32_t flags, const MeshMaterial& material,
                           std::uint32_t format, int indexKind, int limit, int check);
// Takes the section out (the last one moves into its place) and drops its
// reference; the last reference destroys it and hands its batches to a job.
// The only section releases the whole mesh; one not in the mesh changes
// nothing.
void CM_Removesection(Mesh* mesh, MeshSection* section);
// Every section in order: its batches to a buffer-release job, its
// reference dropped, then the job submitted; finally the array freed. The
// mesh stays, empty.
void CM_Release(Mesh* mesh);
// A new mesh of the same formats with copies of every section.
Mesh* CM_Duplicate(Mesh* mesh);
// Builds every section that needs it.
void CM_Build(Mesh* mesh);
// The number of sections that need a build.
int CM_Countdirty(const Mesh* mesh);
// Writes the mesh file: magic "OSTO", version 3, every section's built
// subsets, a closing 0. 0 when the name is null or empty or the file cannot
// be made, else 1.
int CM_Write(Mesh* mesh, const char* fileName);
