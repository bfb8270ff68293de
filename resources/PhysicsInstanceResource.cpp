/*
 * Runs the life of a physics instance: it becomes loaded either from a description or through
 * setLoadedForBody, copies its body's pose in each update, and gives up dependents and body on
 * unload. Both ways in add to the live count only when the instance was not loaded, and unload
 * takes one off only when it was, so the count stays balanced.
 */
#include "resources/PhysicsInstanceResource.h"

#include "platform/sys_text.h"
#include "resources/ResourceServices.h"
#include "resources/ResourceStatistics.h"
#include "resources/res_data_line.h"
#include "resources/world_frame_counter.h"

PhysicsInstanceResource::PhysicsInstanceResource(const ResourceDescriptor& descriptor,
                                                 const Bound* bound)
    : InstanceResource(&descriptor, bound) {}

PhysicsInstanceResource::~PhysicsInstanceResource() {
    // unload returns at once when the instance is not loaded, yet a body or dependents may be
    // there already; the two calls after it cover that case and find nothing otherwise.
    PhysicsInstanceResource::unload(1);
    data.clearDependents();
    destroyBody();
}

void PhysicsInstanceResource::destroyBody() {
    // Kept in a local, since the link no longer gives the body once it is released.
    TrackedTarget* body = data.body.target();
    if (body == nullptr) {
        return;
    }
    // The link goes first: the body's death would clear it anyway.
    data.body.release();
    if (res_services.destroyBody != nullptr) {
        res_services.destroyBody(body);
    }
}

float PhysicsInstanceResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return detail;
    }
    const uint8_t* text = static_cast<const uint8_t*>(bytes);
    uint32_t at = 0;
    char line[RES_TEXT_LINE_SIZE];
    char key[RES_TEXT_WORD_SIZE];
    while (res_data_line(text, text != nullptr ? dataLength : 0, &at, line, RES_TEXT_LINE_SIZE)) {
        if (res_line_key(line, key) && sys_strcmp_case(key, "flags", true) == 0) {
            // Without this key the mode stays PHYS_POSE_FULL; "flags 1" copies the position only,
            // "flags 2" copies nothing.
            sys_sscanf(line, "%*s %d", &data.mode);
        }
    }
    setLoaded(1);
    // Counted on the loaded transition, so that every unload has its match.
    ++res_statistics.livePhysicsInstances;
    detail = bytes != nullptr ? 1.0f : 0.0f;
    return detail;
}

void PhysicsInstanceResource::setLoadedForBody() {
    // Calling this again on a loaded instance sets the detail but does not count it twice.
    if (!isLoaded()) {
        ++res_statistics.livePhysicsInstances;
    }
    setLoaded(1);
    detail = 1.0f;
}

int PhysicsInstanceResource::unload(int mode) {
    (void)mode;
    if (!isLoaded()) {
        return 0;
    }
    data.clearDependents();
    destroyBody();
    detail = 0.0f;
    setLoaded(0);
    --res_statistics.livePhysicsInstances;
    return 0;
}

int PhysicsInstanceResource::update(float value, T_List* deferred) {
    (void)value;
    data.update(deferred);
    // Stamps the instance with the current frame, whether or not the body gave a new pose.
    requestFrame = world_frame_counter;
    return 1;
}

Resource* res_make_physics_instance(const ResourceDescriptor& descriptor, const Bound* bound,
                                    uint32_t extra) {
    (void)extra;
    return new PhysicsInstanceResource(descriptor, bound);
}
