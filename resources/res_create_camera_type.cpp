/*
 * Creates a camera type at run time and fills its data straight from the arguments, so there is no
 * description to read.
 */
#include "resources/CameraTypeResource.h"
#include "resources/res_create.h"
#include "resources/res_create_common.h"
#include "resources/res_types.h"

Resource* res_create_camera_type(ResourceRef& parent, float ratio, float aov, float nearPlane,
                                 float farPlane, float lodBias, float lodAmp, int occlusion) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_TRCAMERA;
    descriptor.flags = RIF_PARENTCOMPATIBLE;
    Resource* made = res_create_record(parent, descriptor, "_rendertype_camera", nullptr);
    if (made == nullptr) {
        return nullptr;
    }
    // Relies on UC_TRCAMERA producing a CameraTypeResource, as nothing checks the cast.
    auto* record = static_cast<CameraTypeResource*>(made);
    record->setLoaded(1);
    record->detail = 1.0f;
    CameraTypeData& data = record->data;
    // A ratio of 1.25 is stored as 0.8; ratio must not be 0.
    data.aspect = 1.0f / ratio;
    data.aov = aov;
    // The callers give metres; the renderer's planes are in render units.
    data.nearPlane = nearPlane * 10.0f;
    // A far plane 500 metres away is stored as 5000.
    data.farPlane = farPlane * 10.0f;
    data.lodBias = lodBias;
    data.lodAmp = lodAmp;
    data.occlusion = occlusion;
    return record;
}
