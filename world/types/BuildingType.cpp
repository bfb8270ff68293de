/*
 * Creates an ordinary object and then, if its creation text names a usable texture, gives that one
 * instance its own look. The render type is duplicated, one texture handle in the copy is
 * exchanged, and the instance is pointed at the copy. Each step that can't go on returns the
 * building with the look it already has.
 */
#include "world/types/BuildingType.h"

#include "platform/sys_text.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "world/RenderRef.h"

#include <new>

namespace {

// The texture handle of the copy that takes the building's texture: the one
// designating replaced, or the first without a replaced texture.
ResourceRef* replaced_texture(ObjectTypeData* copy, const ResourceRef& replaced) {
    // Null when no handle matches or the copy has no textures.
    for (int i = 0; i < copy->textureCount; ++i) {
        if (replaced.id() == 0 || copy->textures[i].id() == replaced.id()) {
            return &copy->textures[i];
        }
    }
    return nullptr;
}

} // namespace

NativeInstance* BuildingType::createInstance(ResourceRef& object, const char* params) {
    auto* building = new (std::nothrow) ObjectInstance;
    if (building == nullptr) {
        return nullptr;
    }
    const char* text = params != nullptr ? params : "";
    // Has to come first: it fills the render handle that is read below.
    place(building, object, text);
    int relative = 0;
    // Skips the six pose numbers; relative stays 0 when the seventh is missing.
    sys_sscanf(text, "%*f,%*f,%*f,%*f,%*f,%*f,%d", &relative);
    ResourceRef own;
    own.setId(relative != 0 ? translate(static_cast<uint32_t>(relative)) : 0);
    if (own.getResource() == nullptr) {
        return building;
    }
    RenderInstanceData* look = RenderRef::acquireData(building->render);
    if (look == nullptr) {
        return building;
    }
    ResourceRef copy;
    if (copy.duplicate(look->renderType) == 0) {
        return building;
    }
    ObjectTypeData* data = res_acquire_object_type(copy, 0, 0.0f);
    ResourceRef* slot = data != nullptr ? replaced_texture(data, texture) : nullptr;
    if (slot != nullptr) {
        slot->assign(own);
    }
    // Also done when no texture matched; the copy then looks like the shared type.
    look->renderType.assign(copy);
    return building;
}

GameType* world_make_building_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) BuildingType;
    if (type != nullptr) {
        type->create(parameters, gameType);
    }
    return type;
}
