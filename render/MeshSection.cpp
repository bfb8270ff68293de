/*
 * Lays out vertices for a mesh section and keeps the subsets of geometry that its batches are made
 * from. A new subset joins the pending list and marks the section for a build; the walk, the copy
 * and the count below look only at subsets already in batches. The mesh vertex statistic is raised
 * when a subset is added and must be lowered by the same count wherever one is given back.
 * Teardown takes the batches into a job first, then deletes the section, then submits the job.
 */
#include "render/MeshSection.h"

#include "host/d3d8/d3d8_draw_types.h"
#include "platform/ErrorLog.h"
#include "render/MeshBatch.h"
#include "render/MeshSubset.h"
#include "render/rnd_statistics.h"

#include <cstring>
#include <new>

namespace {

// The FVF size bits of a texture set of n floats (1 to 4).
constexpr std::uint32_t kFvfSetSize[4] = {3, 0, 1, 2};

int index_size_of(int kind) {
    switch (kind) {
    case RND_INDEX_8:
        return 1;
    case RND_INDEX_16:
        return 2;
    case RND_INDEX_32:
        return 4;
    // An unknown kind gives size 0, and CMS_Addsubset then allocates no index storage whatever the
    // index count.
    default:
        return 0;
    }
}

// The loop ends only because rnd_give_subset takes the node off the list. The vertex count is read
// before that call, while the subset is still the section's.
void delete_subsets(T_List& list) {
    while (T_ListNode* node = list.first()) {
        auto* subset = static_cast<MeshSubset*>(node);
        rnd_count(rnd_statistics.meshVertices, -static_cast<std::int64_t>(subset->vertexCount));
        rnd_give_subset(subset);
    }
}

} // namespace

// Turns the format bits into byte offsets, a stride and the matching Direct3D FVF code. Offsets
// run in FVF order: position, weights, normal, diffuse, specular, texture sets; -1 marks an absent
// part. Example: position, one weight, normal and one set of two floats give offsets 0, 12, 16 and
// 28, and a stride of 36.
void rnd_section_layout(MeshSection* s, std::uint32_t format) {
    s->format = format;
    std::uint32_t fvf = 0;
    int at = 0;
    s->weightCount = 0;
    if ((format & RND_VF_POSITION) != 0) {
        int weights = static_cast<int>((format >> RND_VF_WEIGHT_COUNT_SHIFT) & 7);
        // The field can hold up to 7, but the table and the offsets cover three weights, so more
        // are cut to 3. Without a position there are no weights at all.
        s->weightCount = weights > 3 ? 3 : weights;
        static const std::uint32_t positions[4] = {D3DFVF_XYZ, D3DFVF_XYZB1, D3DFVF_XYZB2,
                                                   D3DFVF_XYZB3};
        fvf |= positions[s->weightCount];
        at = 12;
    }
    for (int n = 0; n < 3; ++n) {
        s->weightOffset[n] = n < s->weightCount ? at + 4 * n : -1;
    }
    at += 4 * s->weightCount;
    auto take = [&at](bool present, int size) {
        if (!present) {
            return -1;
        }
        int offset = at;
        at += size;
        return offset;
    };
    s->normalOffset = take((format & RND_VF_NORMAL) != 0, 12);
    s->diffuseOffset = take((format & RND_VF_DIFFUSE) != 0, 4);
    s->specularOffset = take((format & RND_VF_SPECULAR) != 0, 4);
    fvf |= s->normalOffset >= 0 ? D3DFVF_NORMAL : 0;
    fvf |= s->diffuseOffset >= 0 ? D3DFVF_DIFFUSE : 0;
    fvf |= s->specularOffset >= 0 ? D3DFVF_SPECULAR : 0;
    int sets = static_cast<int>((format >> RND_VF_SET_COUNT_SHIFT) & 15);
    s->textureSets = sets > 8 ? 8 : sets;
    fvf |= static_cast<std::uint32_t>(s->textureSets) << D3DFVF_TEXCOUNT_SHIFT;
    for (int n = 0; n < 8; ++n) {
        if (n < s->textureSets) {
            std::uint32_t code = (format >> (RND_VF_SET_SIZE_SHIFT + 2 * n)) & 3;
            s->textureFloats[n] = static_cast<int>(code) + 1;
            s->textureOffset[n] = take(true, 4 * s->textureFloats[n]);
            // The format stores floats minus one while the FVF has its own coding, hence the
            // table: two floats are code 1 here and 0 in the FVF. Each set takes two bits from bit
            // 16 up.
            fvf |= kFvfSetSize[code] << (16 + 2 * n);
        } else {
            s->textureFloats[n] = 0;
            s->textureOffset[n] = -1;
        }
    }
    s->stride = at;
    s->fvf = fvf;
}

MeshSection* CMS_Init(Mesh* owner, std::uint32_t flags, const MeshMaterial& material,
                      std::uint32_t format, int indexKind, int limit) {
    auto* section = new (std::nothrow) MeshSection();
    if (section == nullptr) {
        return nullptr;
    }
    section->owner = owner;
    section->flags = flags;
    section->indexKind = indexKind;
    section->limit = limit > 0 ? limit : 0;
    rnd_section_layout(section, format);
    if ((flags & RND_SECTION_INDEXED) != 0) {
        section->indexSize = index_size_of(indexKind);
    }
    section->material = material;
    section->state.compile(section->material);
    // The draw link points into the section itself, so it holds only while the section stays at
    // this address.
    section->drawLink.material = &section->state;
    section->needsBuild = 1;
    return section;
}

// A negative count, an empty subset supply and a failed allocation all end in one report and null.
// Both arrays start zeroed, and an array of zero bytes stays null.
MeshSubset* CMS_Addsubset(MeshSection* section, int vertexCount, int indexCount,
                          std::uint32_t tag) {
    MeshSubset* subset = vertexCount >= 0 && indexCount >= 0 ? rnd_take_subset() : nullptr;
    if (subset != nullptr) {
        std::size_t vertexBytes = static_cast<std::size_t>(vertexCount) * section->stride;
        std::size_t indexBytes = static_cast<std::size_t>(indexCount) * section->indexSize;
        subset->vertices =
            vertexBytes > 0 ? new (std::nothrow) std::uint8_t[vertexBytes]() : nullptr;
        subset->indices = indexBytes > 0 ? new (std::nothrow) std::uint8_t[indexBytes]() : nullptr;
        if ((vertexBytes > 0 && subset->vertices == nullptr) ||
            (indexBytes > 0 && subset->indices == nullptr)) {
            // Nothing has been counted or linked yet, so giving the subset back is all the undoing
            // needed.
            rnd_give_subset(subset);
            subset = nullptr;
        }
    }
    if (subset == nullptr) {
        ErrorLog::report(0, "CMS_Addsubset: cannot create subset");
        return nullptr;
    }
    subset->owner = section;
    subset->tag = tag;
    subset->vertexCount = vertexCount;
    subset->indexCount = indexCount;
    rnd_count(rnd_statistics.meshVertices, vertexCount);
    section->pending.append(subset);
    section->needsBuild = 1;
    return subset;
}

int CMS_Removesubset(MeshSubset* subset) {
    // The owner is read first because the subset must not be touched once it is given back.
    MeshSection* section = subset->owner;
    rnd_count(rnd_statistics.meshVertices, -static_cast<std::int64_t>(subset->vertexCount));
    rnd_give_subset(subset);
    if (section != nullptr) {
        section->needsBuild = 1;
    }
    return 1;
}

void CMS_Copy(MeshSection* section, MeshSection* source) {
    int batch = 0;
    for (MeshSubset* from = CMS_Nextsubset(source, &batch, nullptr); from != nullptr;
         from = CMS_Nextsubset(source, &batch, from)) {
        MeshSubset* to = CMS_Addsubset(section, from->vertexCount, from->indexCount, from->tag);
        if (to == nullptr) {
            ErrorLog::report(0, "CMS_Copy: cannot add subset");
            continue;
        }
        // Both sections have one format when they come from one mesh; a
        // different one takes what fits.
        std::size_t sourceStride = static_cast<std::size_t>(source->stride);
        // The strides may differ, so each vertex is copied on its own: from 24 to 32 bytes, the
        // first 24 are copied and the last 8 stay zero. Bytes are matched by position, not by
        // meaning.
        std::size_t targetStride = static_cast<std::size_t>(section->stride);
        std::size_t width = sourceStride < targetStride ? sourceStride : targetStride;
        for (int n = 0; n < from->vertexCount && width > 0; ++n) {
            std::memcpy(to->vertices + n * targetStride, from->vertices + n * sourceStride, width);
        }
        // Indices are copied only between equal sizes; otherwise the new subset keeps zeros.
        if (section->indexSize == source->indexSize && from->indexCount > 0 &&
            section->indexSize > 0) {
            std::memcpy(to->indices, from->indices,
                        static_cast<std::size_t>(from->indexCount) * section->indexSize);
        }
    }
    section->needsBuild = 1;
    CMS_Build(source, 1);
}

// Start with previous null and batch 0, then pass back the last result. Empty batches are skipped:
// with 2, 0 and 1 subsets, the third call moves batch from 0 to 2. At the end batch equals
// batchCount. The previous subset must still be linked, as its next pointer is followed.
MeshSubset* CMS_Nextsubset(MeshSection* section, int* batch, MeshSubset* previous) {
    T_ListNode* node = previous != nullptr ? previous->next() : nullptr;
    if (previous == nullptr && *batch >= 0 && *batch < section->batchCount) {
        node = section->batches[*batch]->subsets.first();
    }
    while (node == nullptr) {
        ++*batch;
        if (*batch < 0 || *batch >= section->batchCount) {
            *batch = section->batchCount;
            return nullptr;
        }
        node = section->batches[*batch]->subsets.first();
    }
    return static_cast<MeshSubset*>(node);
}

int CMS_Isblended(const MeshSection* section) {
    // Blend class bit 0: alpha from the base texture, or translucent.
    return (section->state.blendClass & 1u) != 0 ? 1 : 0;
}

// Ignores the reference count, so callers drop the reference first. A job for the batches has to
// be taken before this call, while the section still exists.
void CMS_Release(MeshSection* section) {
    for (int n = 0; n < section->batchCount; ++n) {
        delete_subsets(section->batches[n]->subsets);
    }
    delete_subsets(section->pending);
    delete section;
}

void CMS_Drop(MeshSection* section) {
    // Taken before the reference is dropped, since the section may be gone after the next step;
    // the job is submitted last, once nothing here uses the section.
    Job* job = rnd_take_batch_release(section);
    if (--section->references <= 0) {
        CMS_Release(section);
    }
    rnd_submit_batch_release(job);
}

// Sums afresh from zero, so repeated calls do not add up. Two batches of 300 and 200 vertices give
// a total of 500; pending subsets are left out until a batch holds them.
void CMS_Count(MeshSection* section) {
    section->totalVertices = 0;
    section->totalIndices = 0;
    for (int n = 0; n < section->batchCount; ++n) {
        MeshBatch* batch = section->batches[n];
        batch->countedVertices = 0;
        batch->countedIndices = 0;
        for (T_ListNode* node = batch->subsets.first(); node != nullptr; node = node->next()) {
            auto* subset = static_cast<MeshSubset*>(node);
            batch->countedVertices += subset->vertexCount;
            batch->countedIndices += subset->indexCount;
        }
        section->totalVertices += batch->countedVertices;
        section->totalIndices += batch->countedIndices;
    }
}

// For callers that change a subset's contents in place; a subset without an owner has nothing to
// mark.
void CMS_Setdirty(MeshSubset* subset) {
    if (subset->owner != nullptr) {
        subset->owner->needsBuild = 1;
    }
}
