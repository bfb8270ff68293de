// The game-side operations that preload, copy and save records.
#include "resources/ResourceRef.h"

#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/ResourceServices.h"
#include "resources/TextureResource.h"
#include "resources/res_types.h"

// The record's own data is acquired at 1.0 whatever its type; detail and queue apply only to the
// mesh and textures that an object type refers to.
void ResourceRef::cache(int queue, float detail) {
    Resource* record = getResource();
    if (record == nullptr) {
        return;
    }
    ResourceData* data = acquire(ACQ_SELF | ACQ_EXACT, 1.0f, 0.0f, 0.0f);
    // The type must be tested before the cast below, since data of another type has no mesh or
    // texture handles to follow.
    if (record->type != UC_TROBJECT || data == nullptr) {
        return;
    }
    auto* object = static_cast<ObjectTypeData*>(data);
    auto b = static_cast<float>(queue);
    object->mesh.acquire(ACQ_SELF, detail, b, 0.0f);
    for (int i = 0; i < object->textureCount; ++i) {
        object->textures[i].acquire(ACQ_SELF, detail, b, 0.0f);
    }
}

// Returns 1 when this handle got a clone of its own. For other types, or when clone answers null,
// it is assigned from source and returns 0, so later changes may reach a shared record.
int ResourceRef::duplicate(ResourceRef& source) {
    Resource* record = source.getResource();
    if (record != nullptr &&
        (record->type == UC_MESH || record->type == UC_TEXTURE || record->type == UC_TROBJECT)) {
        if (Resource* copy = record->clone()) {
            bind(copy);
            return 1;
        }
    }
    assign(source);
    return 0;
}

// The cheap checks, an empty name among them, come before acquire, so a refused call starts no
// load. ACQ_SELF asks for this record's own texture, not one found further up the parent chain.
int ResourceRef::saveTexture(const char* fileName) {
    Resource* record = getResource();
    if (record == nullptr || record->type != UC_TEXTURE || fileName == nullptr ||
        fileName[0] == 0 || res_services.saveTexture == nullptr) {
        return 0;
    }
    auto* data = static_cast<TextureData*>(acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    if (data == nullptr || data->texture == nullptr) {
        return 0;
    }
    return res_services.saveTexture(data->texture, fileName);
}

// Works like saveTexture, with the mesh type tested before the cast to MeshData. A record whose
// mesh is not there yet gives 0 and no file is written.
int ResourceRef::saveMesh(const char* fileName) {
    Resource* record = getResource();
    if (record == nullptr || record->type != UC_MESH || fileName == nullptr || fileName[0] == 0 ||
        res_services.writeMesh == nullptr) {
        return 0;
    }
    auto* data = static_cast<MeshData*>(acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    if (data == nullptr || data->mesh == nullptr) {
        return 0;
    }
    // The file holds built subsets: pending ones are built first.
    data->build();
    return res_services.writeMesh(data->mesh, fileName);
}
