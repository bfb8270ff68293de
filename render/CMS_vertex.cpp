// The vertex and index cursors of a subset: packing and unpacking move
// exactly the parts the section's vertex format holds.
#include "platform/sys_byteorder.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"

#include <cstring>

namespace {

// Loads one packed record into the section's current vertex. The position sits at offset 0; a
// negative offset marks a part the format lacks. Such parts keep whatever current held before.
void unpack(MeshSection* s, const std::uint8_t* record) {
    MeshVertex& v = s->current;
    if ((s->format & RND_VF_POSITION) != 0) {
        std::memcpy(v.position, record, 12);
    }
    for (int n = 0; n < s->weightCount; ++n) {
        std::memcpy(&v.weights[n], record + s->weightOffset[n], 4);
    }
    if (s->normalOffset >= 0) {
        std::memcpy(v.normal, record + s->normalOffset, 12);
    }
    if (s->diffuseOffset >= 0) {
        std::memcpy(&v.diffuse, record + s->diffuseOffset, 4);
    }
    if (s->specularOffset >= 0) {
        std::memcpy(&v.specular, record + s->specularOffset, 4);
    }
    for (int n = 0; n < s->textureSets; ++n) {
        // Copies just the floats this set has: with two, 8 bytes move and the rest of v.texture[n]
        // keeps its old value.
        std::memcpy(v.texture[n], record + s->textureOffset[n], 4 * s->textureFloats[n]);
    }
}

// The mirror of unpack, and it must keep the same offsets and sizes. Values in current that the
// format has no room for are not stored.
void pack(MeshSection* s, std::uint8_t* record) {
    const MeshVertex& v = s->current;
    if ((s->format & RND_VF_POSITION) != 0) {
        std::memcpy(record, v.position, 12);
    }
    for (int n = 0; n < s->weightCount; ++n) {
        std::memcpy(record + s->weightOffset[n], &v.weights[n], 4);
    }
    if (s->normalOffset >= 0) {
        std::memcpy(record + s->normalOffset, v.normal, 12);
    }
    if (s->diffuseOffset >= 0) {
        std::memcpy(record + s->diffuseOffset, &v.diffuse, 4);
    }
    if (s->specularOffset >= 0) {
        std::memcpy(record + s->specularOffset, &v.specular, 4);
    }
    for (int n = 0; n < s->textureSets; ++n) {
        std::memcpy(record + s->textureOffset[n], v.texture[n], 4 * s->textureFloats[n]);
    }
}

// The cursor a seek moves to, or -1 when it leaves the subset.
int seek_target(int mode, int n, int cursor, int count) {
    long target;
    switch (mode) {
    case 0:
        target = n;
        break;
    case 1:
        // n counts from the end: 1 is the last element.
        if (n < 1 || n > count) {
            return -1;
        }
        // With count 10, n = 1 gives 9 and n = 10 gives 0.
        target = static_cast<long>(count) - n;
        break;
    case 2:
        // Relative to the cursor, and n may be negative: cursor 5 with n = -2 gives 3.
        target = static_cast<long>(cursor) + n;
        break;
    default:
        return -1;
    }
    // The range test also makes every seek in an empty subset fail, since no target is below a
    // count of 0.
    return target >= 0 && target < count ? static_cast<int>(target) : -1;
}

// Stores the low bytes of value in the section's index width, little-endian; higher bits are
// dropped, so 300 in a one-byte index becomes 44. Any other width writes nothing.
void write_index(const MeshSection* s, std::uint8_t* at, std::uint32_t value) {
    switch (s->indexSize) {
    case 1:
        *at = static_cast<std::uint8_t>(value);
        break;
    case 2:
        sys_write_u16le(at, static_cast<std::uint16_t>(value));
        break;
    case 4:
        sys_write_u32le(at, value);
        break;
    default:
        break;
    }
}

} // namespace

// The cursor and the current vertex belong to the section, so its subsets share them, and work on
// one subset disturbs a walk through another. A failed seek returns 0 and leaves both as they
// were.
int CMS_Seekvertex(MeshSubset* subset, int mode, int n) {
    MeshSection* s = subset->owner;
    int target = seek_target(mode, n, s->vertexCursor, subset->vertexCount);
    if (target < 0) {
        return 0;
    }
    s->vertexCursor = target;
    CMS_Getvertex(subset);
    return 1;
}

int CMS_Firstvertex(MeshSubset* subset) {
    return CMS_Seekvertex(subset, 0, 0);
}

// Reloads the record under the cursor without moving it, which discards unsaved changes to the
// current vertex. A cursor outside the subset loads nothing.
void CMS_Getvertex(MeshSubset* subset) {
    MeshSection* s = subset->owner;
    if (s->vertexCursor >= 0 && s->vertexCursor < subset->vertexCount) {
        unpack(s, subset->vertices + static_cast<std::size_t>(s->vertexCursor) * s->stride);
    }
}

// Stores the current vertex, then advances without loading the next record. To edit existing
// vertices, call CMS_Getvertex after each step, or the next call writes the previous vertex's
// values over them. The result tells whether another vertex follows, not whether the write
// happened: with 3 vertices, calls from the first return 1, 1, 0, and all three are stored.
int CMS_Nextvertex(MeshSubset* subset) {
    MeshSection* s = subset->owner;
    if (s->vertexCursor < 0 || s->vertexCursor >= subset->vertexCount) {
        return 0;
    }
    pack(s, subset->vertices + static_cast<std::size_t>(s->vertexCursor) * s->stride);
    ++s->vertexCursor;
    return s->vertexCursor < subset->vertexCount ? 1 : 0;
}

// The index counterpart of CMS_Seekvertex, with its own cursor, so vertices and indices can be
// walked side by side.
int CMS_Seekindex(MeshSubset* subset, int mode, int n) {
    MeshSection* s = subset->owner;
    int target = seek_target(mode, n, s->indexCursor, subset->indexCount);
    if (target < 0) {
        return 0;
    }
    s->indexCursor = target;
    s->currentIndex = rnd_subset_index(subset, target);
    return 1;
}

int CMS_Firstindex(MeshSubset* subset) {
    return CMS_Seekindex(subset, 0, 0);
}

// Writes before it advances, as CMS_Nextvertex does, and currentIndex keeps its value afterwards.
int CMS_Nextindex(MeshSubset* subset) {
    MeshSection* s = subset->owner;
    if (s->indexCursor < 0 || s->indexCursor >= subset->indexCount) {
        return 0;
    }
    write_index(s, subset->indices + static_cast<std::size_t>(s->indexCursor) * s->indexSize,
                s->currentIndex);
    ++s->indexCursor;
    return s->indexCursor < subset->indexCount ? 1 : 0;
}

// Changes only the current vertex; the subset's record gets the values at the next CMS_Nextvertex.
// Components 2 to 9 select texture sets 0 to 7, and others are ignored.
void CMS_Setcomponent(MeshSection* section, int component, float x, float y, float z, float w) {
    (void)w;
    float* slot = nullptr;
    if (component == 0) {
        slot = section->current.position;
    } else if (component == 1) {
        slot = section->current.normal;
    } else if (component >= 2 && component < 10) {
        slot = section->current.texture[component - 2];
    }
    if (slot != nullptr) {
        slot[0] = x;
        slot[1] = y;
        slot[2] = z;
    }
}

// Does not check n against the index count; CMS_Seekindex does that before it calls. A section
// without a known index width reads as 0.
std::uint32_t rnd_subset_index(const MeshSubset* subset, int n) {
    const MeshSection* s = subset->owner;
    const std::uint8_t* at = subset->indices + static_cast<std::size_t>(n) * s->indexSize;
    switch (s->indexSize) {
    case 1:
        return *at;
    case 2:
        return sys_read_u16le(at);
    case 4:
        return sys_read_u32le(at);
    default:
        return 0;
    }
}
