/*
 * Walks a section's subsets once for each matrix and adds a counterpart of each to a target
 * section, made like the source when the caller gives none. When stride and format agree, the
 * vertex records are copied raw and then patched in place, so whatever is neither position nor
 * normal passes through unchanged. The target is built once, after the last matrix.
 */
#include "platform/Matrix4.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"

#include <cstring>

namespace {

// Row vector times matrix, with the translation in row 3. The two arrays must not overlap, since
// out[0] is written while in[0] is still needed for the next k.
void transform_point(const Matrix4& m, const float* in, float* out) {
    for (int k = 0; k < 3; ++k) {
        out[k] = in[0] * m.m[0][k] + in[1] * m.m[1][k] + in[2] * m.m[2][k] + m.m[3][k];
    }
}

// Leaves out row 3 because a normal is a direction. The result is not rescaled to unit length, so
// a scale in the matrix shows in it.
void transform_normal(const Matrix4& m, const float* in, float* out) {
    for (int k = 0; k < 3; ++k) {
        out[k] = in[0] * m.m[0][k] + in[1] * m.m[1][k] + in[2] * m.m[2][k];
    }
}

} // namespace

MeshSection* CMS_Copytransformed(MeshSection* section, MeshSection* target, int n,
                                 const Matrix4* matrices, MeshSubset** out) {
    if (target == nullptr) {
        target = CMS_Init(section->owner, section->flags, section->material, section->format,
                          section->indexKind, section->limit);
        if (target == nullptr) {
            return nullptr;
        }
    }
    const bool sameLayout = target->stride == section->stride && target->format == section->format;
    for (int i = 0; i < n; ++i) {
        const Matrix4& m = matrices[i];
        MeshSubset* last = nullptr;
        // Both walk variables start afresh for each matrix, so every pass begins at the section's
        // first subset.
        int batch = 0;
        for (MeshSubset* from = CMS_Nextsubset(section, &batch, nullptr); from != nullptr;
             from = CMS_Nextsubset(section, &batch, from)) {
            MeshSubset* to = CMS_Addsubset(target, from->vertexCount, from->indexCount, from->tag);
            if (to == nullptr) {
                continue;
            }
            last = to;
            if (!sameLayout) {
                continue;
            }
            std::memcpy(to->vertices, from->vertices,
                        static_cast<std::size_t>(from->vertexCount) * section->stride);
            if (target->indexSize == section->indexSize && section->indexSize > 0) {
                std::memcpy(to->indices, from->indices,
                            static_cast<std::size_t>(from->indexCount) * section->indexSize);
            }
            for (int v = 0; v < to->vertexCount; ++v) {
                std::uint8_t* record = to->vertices + static_cast<std::size_t>(v) * target->stride;
                float in[3];
                float moved[3];
                if ((target->format & RND_VF_POSITION) != 0) {
                    // The record is a byte pointer, so the floats go through local arrays instead
                    // of a cast that would assume alignment.
                    std::memcpy(in, record, 12);
                    transform_point(m, in, moved);
                    std::memcpy(record, moved, 12);
                }
                if (target->normalOffset >= 0) {
                    std::memcpy(in, record + target->normalOffset, 12);
                    transform_normal(m, in, moved);
                    std::memcpy(record + target->normalOffset, moved, 12);
                }
            }
        }
        if (out != nullptr) {
            // The last subset added for this matrix, or null when none was; out therefore needs
            // room for n pointers.
            out[i] = last;
        }
    }
    section->needsBuild = 1;
    CMS_Build(target, 1);
    return target;
}
