/*
 * Ties a light instance and its type together by resource handles and turns them into a device
 * light record. Each call to prepare acquires both resources' data and copies the type's light and
 * the first bone's matrix into the entry, so getDirection answers from the last successful
 * prepare.
 */
#include "render/LightEntry.h"

#include "resources/LightTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_types.h"

LightEntry::LightEntry(const ResourceRef& lightInstance, const ResourceRef& lightType,
                       CameraView* view) {
    (void)view;
    instance.assign(lightInstance);
    type.assign(lightType);
    world.setIdentity();
}

LightEntry::~LightEntry() {
    instance.release();
    type.release();
    while (!unused.isEmpty()) {
        delete unused.first();
    }
}

int LightEntry::prepare(CameraView* view) {
    (void)view;
    Resource* typeRecord = type.getResource();
    // The type tag is checked first because the static_cast to LightTypeData below checks nothing
    // at run time. Every early return leaves light as the last success filled it.
    if (instance.id() == 0 || typeRecord == nullptr || typeRecord->type != UC_TRLIGHT) {
        return 0;
    }
    instanceData = static_cast<RenderInstanceData*>(instance.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f));
    typeData = static_cast<LightTypeData*>(type.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f));
    if (instanceData == nullptr || typeData == nullptr) {
        return 0;
    }
    // A type without a usable kind would hand the device a record it
    // refuses, and enabling the index would switch on whatever light it held.
    const std::uint32_t kind = typeData->light.type;
    if (kind != D3DLIGHT_POINT && kind != D3DLIGHT_SPOT && kind != D3DLIGHT_DIRECTIONAL) {
        return 0;
    }
    if (const RenderBone* bone = instanceData->firstBone()) {
        world = bone->world;
    }
    light = typeData->light;
    return 1;
}

int LightEntry::getDirection(Vector3* out) const {
    // The record starts zeroed, so this also returns 0 before the first successful prepare.
    if (light.type != D3DLIGHT_DIRECTIONAL) {
        return 0;
    }
    *out = Vector3{light.direction.x, light.direction.y, light.direction.z};
    return 1;
}
