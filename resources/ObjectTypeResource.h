#pragma once

#include "resources/Resource.h"
#include "resources/ResourceData.h"
#include "resources/ResourceRef.h"

#include <cstdint>

class Skeleton;
struct Bound;

// Most "texture" lines one object render type takes; later ones are ignored.
constexpr int RES_OBJECT_MAX_TEXTURES = 1024;

// Bits of ObjectTypeData::flags the renderer reads.
enum ObjectTypeFlag : std::int32_t {
    RES_OBJECT_BACKGROUND = 0x1,
    RES_OBJECT_TINT = 0x2,
    RES_OBJECT_TEXT = 0x4,
    RES_OBJECT_CASTS_SHADOWS = 0x8,
    RES_OBJECT_RECEIVES_SHADOWS = 0x10,
    RES_OBJECT_NO_VIEW_LIST = 0x20,
    RES_OBJECT_TINT_ALT = 0x80,
    RES_OBJECT_PARTICLE = 0x100,
    RES_OBJECT_NEVER_BLENDED = 0x800,
    RES_OBJECT_WAIT_FOR_TEXTURES = 0x1000,
};

// A renderer skeleton shared by an object render type and its clones: each
// holder counts once, and the last one to let go deletes the skeleton.
class SharedSkeleton {
public:
    // Holds skeleton (owned from now on) once.
    explicit SharedSkeleton(Skeleton* skeleton) : skeleton(skeleton) {}
    SharedSkeleton(const SharedSkeleton&) = delete;
    SharedSkeleton& operator=(const SharedSkeleton&) = delete;

    SharedSkeleton* hold() {
        ++holders;
        return this;
    }
    // One holder less; the last deletes the skeleton and this record.
    void release();

    Skeleton* const skeleton;

private:
    ~SharedSkeleton() = default;
    int holders = 1;
};

// The data object of an object render type: its mesh, the textures its
// materials select by index, an optional skeleton (shared with clones) and the
// level-of-detail factors that render instances copy. The renderer writes the
// last-used frame.
class ObjectTypeData : public ResourceData {
public:
    ObjectTypeData() = default;
    ~ObjectTypeData();
    ObjectTypeData(const ObjectTypeData&) = delete;
    ObjectTypeData& operator=(const ObjectTypeData&) = delete;

    // The copy designates the same mesh and textures and holds the same
    // skeleton; bone count and flags copied, level-of-detail factors at their
    // defaults. 1.
    int copyTo(ResourceData* target) override;
    // The mesh handle when it carries oldId, else the first texture handle
    // that does, takes newId; 1, or 0 when none carries it.
    int replaceId(std::uint32_t oldId, std::uint32_t newId);
    // As replaceId by the handles' ids; the found handle designates what
    // replacement designates.
    int replace(const ResourceRef& old, const ResourceRef& replacement);

    // Releases the mesh and texture handles (texture count 0) and the
    // skeleton; bone count, flags and factors stay.
    void drop();
    // textures handles designating ids in order (replacing the old ones).
    void setTextures(const std::uint32_t* ids, int count);
    // Holds skeleton in place of the one held; null holds none.
    void setSkeleton(SharedSkeleton* shared);

    Skeleton* skeletonObject() const { return skeleton != nullptr ? skeleton->skeleton : nullptr; }
    // The skeleton's bone names: their count (0 without skeleton) and bone i's.
    int boneNameCount() const;
    const char* boneName(int bone) const;

    std::uint32_t reserved = 0;
    ResourceRef mesh;
    std::int32_t boneCount = 0;
    std::int32_t textureCount = 0;
    ResourceRef* textures = nullptr;
    std::int32_t flags = 0;
    SharedSkeleton* skeleton = nullptr;
    float lodBias = 0.0f;
    float lodAmp = 1.0f;
    std::uint32_t lastUsedFrame = 0;
};

// The value a level-of-detail pair makes of a requested detail: amp x value
// + bias, clamped to 0 .. 1.
float res_lod_detail(float value, float lodAmp, float lodBias);

// An object render type (UC_TROBJECT): description keys "mesh", "numbones",
// "flags", "lod_bias", "lod_amp", "skeleton" (a skeleton text file, parsed by
// the renderer) and "texture" (one a texture, in order); ids are translated
// with the record's package. Loads at 1.0 (0.0 without description or
// package). Game thread only.
class ObjectTypeResource : public Resource {
public:
    explicit ObjectTypeResource(const ResourceDescriptor& descriptor);
    ~ObjectTypeResource() override;

    ResourceData* getData(float) override { return &data; }
    void requestDetail(float value) override;
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    ObjectTypeData data;
};

// The data of the object render type the handle names, acquired with flags
// (ACQ_SELF added), detail 1.0 and c: null while it is not loaded, and for a
// handle to anything but an object render type.
ObjectTypeData* res_acquire_object_type(ResourceRef& handle, std::uint32_t flags, float c);

// The factory of UC_TROBJECT.
Resource* res_make_object_type(const ResourceDescriptor& descriptor, const Bound* bound,
                               std::uint32_t extra);
