/*
 * Makes a physics instance record, marks it loaded, ties it to the given body and takes a first
 * bounding sphere from that body through the resource services. A missing body or service leaves
 * the bound as creation set it.
 */
#include "platform/Bound.h"
#include "platform/Matrix3.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "resources/res_create_common.h"
#include "resources/res_types.h"

Resource* res_create_physics_instance(ResourceRef& parent, int unused, TrackedTarget* body,
                                      const char* alias) {
    (void)unused;
    ResourceDescriptor descriptor;
    descriptor.type = UC_IPHYSICS;
    descriptor.flags = RIF_INSTANCE;
    descriptor.alias = alias;
    Resource* made = res_create_record(parent, descriptor, "_physinst", nullptr);
    if (made == nullptr) {
        return nullptr;
    }
    auto* record = static_cast<PhysicsInstanceResource*>(made);
    record->flags |= RIF_UNREPRODUCABLE;
    record->setLoadedForBody();
    record->data.body.moveTo(body);
    float radius = 0.0f;
    Vector3 position;
    Matrix3 rotation;
    // Both the radius and the pose must be had before the bound is touched, so it is never half
    // set. A sphere keeps its radius in extent.x; the rotation is fetched but does not matter to
    // it.
    if (body != nullptr && res_services.bodyShapeRadius != nullptr &&
        res_services.bodyShapeRadius(body, &radius) != 0 && res_services.bodyPose != nullptr &&
        res_services.bodyPose(body, &position, &rotation) != 0) {
        record->bound.mode = BOUND_SPHERE;
        record->bound.center = position;
        record->bound.extent = {radius, 0.0f, 0.0f};
    }
    return record;
}
