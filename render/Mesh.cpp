/*
 * Manages a mesh as an array of section pointers that grows by one on each addition and fills gaps
 * from its end. Sections are made, copied, built and destroyed by the CMS_ functions; the code
 * here decides when that happens and keeps array and count in step. When a section loses its last
 * reference, its batches are taken into a job before it is deleted, and the job is submitted
 * afterwards.
 */
#include "render/Mesh.h"

#include "platform/ErrorLog.h"
#include "platform/Job.h"
#include "render/MeshSection.h"

#include <new>

namespace {

// The new array is filled before the old one is freed, so a failed allocation leaves the mesh as
// it was and the section still with the caller.
bool append_section(Mesh* mesh, MeshSection* section) {
    auto** grown = new (std::nothrow) MeshSection*[mesh->sectionCount + 1];
    if (grown == nullptr) {
        return false;
    }
    for (std::uint32_t n = 0; n < mesh->sectionCount; ++n) {
        grown[n] = mesh->sections[n];
    }
    grown[mesh->sectionCount] = section;
    delete[] mesh->sections;
    mesh->sections = grown;
    ++mesh->sectionCount;
    return true;
}

} // namespace

Mesh::~Mesh() {
    CM_Release(this);
}

Mesh* CM_Init(std::uint32_t sectionFlags, std::uint32_t format, int indexKind) {
    auto* mesh = new (std::nothrow) Mesh();
    if (mesh != nullptr) {
        mesh->sectionFlags = sectionFlags;
        mesh->format = format;
        mesh->indexKind = static_cast<std::uint32_t>(indexKind);
    }
    return mesh;
}

MeshSection* CM_Addsection(Mesh* mesh, std::uint32_t flags, const MeshMaterial& material,
                           std::uint32_t format, int indexKind, int limit, int check) {
    // With check 0 a section may differ from the mesh's formats.
    if (check != 0 && (flags != mesh->sectionFlags || format != mesh->format ||
                       static_cast<std::uint32_t>(indexKind) != mesh->indexKind)) {
        return nullptr;
    }
    MeshSection* section = CMS_Init(mesh, flags, material, format, indexKind, limit);
    if (section == nullptr) {
        return nullptr;
    }
    if (!append_section(mesh, section)) {
        // The section is not in the mesh yet, so it is destroyed directly; it has had no build and
        // needs no batch job.
        CMS_Release(section);
        return nullptr;
    }
    return section;
}

void CM_Removesection(Mesh* mesh, MeshSection* section) {
    std::uint32_t at = 0;
    while (at < mesh->sectionCount && mesh->sections[at] != section) {
        ++at;
    }
    if (at == mesh->sectionCount) {
        return;
    }
    if (mesh->sectionCount == 1) {
        CM_Release(mesh);
        return;
    }
    // Order is not kept: removing A from A, B, C leaves C, B. The array keeps its size until the
    // next append reallocates it.
    mesh->sections[at] = mesh->sections[mesh->sectionCount - 1];
    --mesh->sectionCount;
    if (--section->references <= 0) {
        Job* job = rnd_take_batch_release(section);
        CMS_Release(section);
        rnd_submit_batch_release(job);
    }
}

// Count and pointer are reset, so the destructor can run after an explicit release: the loop then
// does nothing and deleting null is harmless.
void CM_Release(Mesh* mesh) {
    for (std::uint32_t n = 0; n < mesh->sectionCount; ++n) {
        CMS_Drop(mesh->sections[n]);
    }
    delete[] mesh->sections;
    mesh->sections = nullptr;
    mesh->sectionCount = 0;
}

Mesh* CM_Duplicate(Mesh* mesh) {
    Mesh* copy = CM_Init(mesh->sectionFlags, mesh->format, static_cast<int>(mesh->indexKind));
    if (copy == nullptr) {
        ErrorLog::report(0, "CM_Duplicate: cannot create mesh");
        return nullptr;
    }
    for (std::uint32_t n = 0; n < mesh->sectionCount; ++n) {
        MeshSection* from = mesh->sections[n];
        // Check is 0 because the source may hold sections added unchecked. A section that cannot
        // be made is reported and skipped, so the copy can end up with fewer.
        MeshSection* to = CM_Addsection(copy, from->flags, from->material, from->format,
                                        from->indexKind, from->limit, 0);
        if (to == nullptr) {
            ErrorLog::report(0, "CM_duplicate: cannot create section");
            continue;
        }
        CMS_Copy(to, from);
    }
    return copy;
}

void CM_Build(Mesh* mesh) {
    mesh->buildFlag = 0;
    for (std::uint32_t n = 0; n < mesh->sectionCount; ++n) {
        CMS_Build(mesh->sections[n], 0);
    }
}

int CM_Countdirty(const Mesh* mesh) {
    int dirty = 0;
    for (std::uint32_t n = 0; n < mesh->sectionCount; ++n) {
        dirty += mesh->sections[n]->needsBuild != 0 ? 1 : 0;
    }
    return dirty;
}
