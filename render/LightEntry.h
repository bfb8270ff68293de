#pragma once

#include "host/d3d8/D3dLight8.h"
#include "platform/Matrix4.h"
#include "platform/T_List.h"
#include "platform/Vector3.h"
#include "render/SceneEntry.h"

#include <cstdint>

class CameraView;
class LightTypeData;
class RenderInstanceData;

// A camera view's record of one visible light (a render instance of a light
// render type). Made by the visible-set walk, deleted when the light is no
// longer found; each frame prepare fills the device light record that the
// view hands to the driver. The light is placed by its type's description,
// not by the instance's matrix. Game thread only.
class LightEntry : public SceneEntry {
public:
    // Binds both handles; the entry is in no list until the view appends it.
    LightEntry(const ResourceRef& lightInstance, const ResourceRef& lightType, CameraView* view);
    // Releases both handles and leaves the view's light list.
    ~LightEntry() override;

    // 1 when the light can be used this frame: both handles hold ids, the
    // instance and type data are loaded and the type names a point, spot or
    // directional light; the record is then filled. Else 0.
    int prepare(CameraView* view);
    // 1 with the record's direction for a directional light, else 0.
    int getDirection(Vector3* out) const;

    RenderInstanceData* instanceData = nullptr;
    LightTypeData* typeData = nullptr;
    // The world matrix of the instance's first bone (the identity without bones).
    Matrix4 world = {};
    T_List unused; // stays empty
    std::uint32_t word = 0;
    D3dLight8 light = {};
};
