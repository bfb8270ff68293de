/*
 * Turns an object type's description into a mesh handle, an array of texture handles and a
 * skeleton, and lets that data be copied or have its handles replaced. The description numbers its
 * meshes and textures within the package, so load translates them to global ids through the
 * package that owns the record. A skeleton is not duplicated but counted: each data object that
 * uses it holds it through setSkeleton, and the last release deletes it.
 */
#include "resources/ObjectTypeResource.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/ResourceDescription.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/ResourceServices.h"
#include "resources/res_copy_handle.h"

// The last holder deletes the renderer's skeleton and then this object, so it must come from new
// and must not be touched by a caller after that caller's own release.
void SharedSkeleton::release() {
    if (--holders > 0) {
        return;
    }
    if (skeleton != nullptr && res_services.deleteSkeleton != nullptr) {
        res_services.deleteSkeleton(skeleton);
    }
    delete this;
}

ObjectTypeData::~ObjectTypeData() {
    drop();
}

int ObjectTypeData::copyTo(ResourceData* target) {
    auto* copy = static_cast<ObjectTypeData*>(target);
    // The target's old handles and textures have to go first, because the new array simply
    // overwrites the pointer.
    copy->drop();
    res_copy_handle(copy->mesh, mesh);
    copy->boneCount = boneCount;
    copy->flags = flags;
    if (textureCount > 0) {
        copy->textures = new ResourceRef[textureCount];
        copy->textureCount = textureCount;
        for (int i = 0; i < textureCount; ++i) {
            res_copy_handle(copy->textures[i], textures[i]);
        }
    }
    copy->setSkeleton(skeleton);
    return 1;
}

// One call changes one handle, trying the mesh first and then the textures in order. Further
// handles with the same id are left alone, and 0 means that none matched.
int ObjectTypeData::replaceId(std::uint32_t oldId, std::uint32_t newId) {
    if (mesh.id() == oldId) {
        mesh.setId(newId);
        return 1;
    }
    for (int i = 0; i < textureCount; ++i) {
        if (textures[i].id() == oldId) {
            textures[i].setId(newId);
            return 1;
        }
    }
    return 0;
}

int ObjectTypeData::replace(const ResourceRef& old, const ResourceRef& replacement) {
    // The match is by id alone, so the old handle need not be the very one stored here.
    if (mesh.id() == old.id()) {
        res_copy_handle(mesh, replacement);
        return 1;
    }
    for (int i = 0; i < textureCount; ++i) {
        if (textures[i].id() == old.id()) {
            res_copy_handle(textures[i], replacement);
            return 1;
        }
    }
    return 0;
}

// The bone count, flags and detail factors are plain values and survive the drop.
void ObjectTypeData::drop() {
    mesh.release();
    delete[] textures;
    textures = nullptr;
    textureCount = 0;
    setSkeleton(nullptr);
}

// The ids must already be global. A count of zero or less just leaves the data without textures.
void ObjectTypeData::setTextures(const std::uint32_t* ids, int count) {
    delete[] textures;
    textures = nullptr;
    textureCount = 0;
    if (count <= 0) {
        return;
    }
    textures = new ResourceRef[count];
    textureCount = count;
    for (int i = 0; i < count; ++i) {
        textures[i].setId(ids[i]);
    }
}

void ObjectTypeData::setSkeleton(SharedSkeleton* shared) {
    SharedSkeleton* old = skeleton;
    // The new skeleton is held before the old one is released. If both are the same object with a
    // single holder, the other order would delete it before it could be held again.
    skeleton = shared != nullptr ? shared->hold() : nullptr;
    if (old != nullptr) {
        old->release();
    }
}

int ObjectTypeData::boneNameCount() const {
    // The count comes from the skeleton itself, not from the "numbones" value of the description.
    Skeleton* object = skeletonObject();
    if (object == nullptr || res_services.skeletonBoneCount == nullptr) {
        return 0;
    }
    return res_services.skeletonBoneCount(object);
}

const char* ObjectTypeData::boneName(int bone) const {
    // Without a skeleton the count is 0, so every index is turned away here and the call below
    // always has a skeleton.
    if (bone < 0 || bone >= boneNameCount() || res_services.skeletonBoneName == nullptr) {
        return "";
    }
    return res_services.skeletonBoneName(skeletonObject(), bone);
}

float res_lod_detail(float value, float lodAmp, float lodBias) {
    float detail = value * lodAmp + lodBias;
    // Written as a negation so that a NaN also yields 0. With amp 2 and bias -0.25, a value of 0.5
    // gives 0.75, while 1 gives 1.75 and is cut to 1.
    if (!(detail > 0.0f)) {
        return 0.0f;
    }
    return detail > 1.0f ? 1.0f : detail;
}

namespace {

// A skeleton text file parsed by the renderer; null when it cannot be read or
// is refused.
Skeleton* read_skeleton(const char* name) {
    void* text = nullptr;
    int size = sys_file_read_all(name, &text);
    if (size <= 0) {
        return nullptr;
    }
    Skeleton* skeleton = res_services.parseSkeleton != nullptr
                             ? res_services.parseSkeleton(static_cast<const char*>(text), size)
                             : nullptr;
    // The text is freed as soon as the parser returns, so the skeleton must not keep pointers into
    // it.
    sys_free(text);
    return skeleton;
}

} // namespace

ObjectTypeResource::ObjectTypeResource(const ResourceDescriptor& descriptor)
    : Resource(&descriptor) {}

ObjectTypeResource::~ObjectTypeResource() {
    if (isLoaded()) {
        ObjectTypeResource::unload(1);
    }
}

void ObjectTypeResource::requestDetail(float value) {
    // The factors come from the description, so its values affect only requests made after it has
    // been loaded.
    Resource::requestDetail(res_lod_detail(value, data.lodAmp, data.lodBias));
}

float ObjectTypeResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return detail;
    }
    // Without its package the record cannot translate its numbers, so the description is skipped
    // and the detail is 0, though the record still counts as loaded.
    ResourcePackage* package = res_engine.packageOf(id);
    float result = 0.0f;
    if (bytes != nullptr && package != nullptr) {
        result = 1.0f;
        // The array is shared by all calls, so two loads must not run at the same time or inside
        // one another.
        static std::uint32_t ids[RES_OBJECT_MAX_TEXTURES];
        int count = 0;
        ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
            int number = 0;
            if (ResourceDescription::isKey(key, "mesh")) {
                if (sys_sscanf(line, "%s %d", key, &number) == 2) {
                    data.mesh.setId(package->globalId(static_cast<std::uint32_t>(number)));
                }
            } else if (ResourceDescription::isKey(key, "numbones")) {
                sys_sscanf(line, "%s %d", key, &data.boneCount);
            } else if (ResourceDescription::isKey(key, "flags")) {
                sys_sscanf(line, "%s %d", key, &data.flags);
            } else if (ResourceDescription::isKey(key, "lod_bias")) {
                sys_sscanf(line, "%*s %f", &data.lodBias);
            } else if (ResourceDescription::isKey(key, "lod_amp")) {
                sys_sscanf(line, "%*s %f", &data.lodAmp);
            } else if (ResourceDescription::isKey(key, "skeleton")) {
                char name[RES_WORD_SIZE];
                if (sys_sscanf(line, "%s %s", key, name) == 2) {
                    Skeleton* skeleton = read_skeleton(name);
                    SharedSkeleton* shared =
                        skeleton != nullptr ? new SharedSkeleton(skeleton) : nullptr;
                    data.setSkeleton(shared);
                    if (shared != nullptr) {
                        shared->release(); // the data holds it now
                    }
                }
            } else if (ResourceDescription::isKey(key, "texture")) {
                // Textures past the limit are ignored. A line without a number takes no slot, so
                // the textures after it move up by one.
                if (count < RES_OBJECT_MAX_TEXTURES &&
                    sys_sscanf(line, "%s %d", key, &number) == 2) {
                    ids[count++] = static_cast<std::uint32_t>(number);
                }
            }
        });
        for (int i = 0; i < count; ++i) {
            ids[i] = package->globalId(ids[i]);
        }
        data.setTextures(ids, count);
    }
    setLoaded(1);
    detail = result;
    return result;
}

int ObjectTypeResource::unload(int mode) {
    (void)mode;
    if (isLoaded()) {
        // Gives up this record's hold on the skeleton; copies that share it keep it alive.
        data.drop();
        setLoaded(0);
    }
    return 0;
}

ObjectTypeData* res_acquire_object_type(ResourceRef& handle, std::uint32_t flags, float c) {
    ResourceData* data = handle.acquire(flags, 1.0f, 0.0f, c);
    // The target is looked up only after the acquire, and the cast gives null for a record of
    // another type.
    auto* record = dynamic_cast<ObjectTypeResource*>(handle.target());
    // Requiring the data to be the record's own object is what makes it certain that the result is
    // an ObjectTypeData.
    return data != nullptr && record != nullptr && data == &record->data ? &record->data : nullptr;
}

Resource* res_make_object_type(const ResourceDescriptor& descriptor, const Bound* bound,
                               std::uint32_t extra) {
    (void)bound;
    (void)extra;
    return new ObjectTypeResource(descriptor);
}
