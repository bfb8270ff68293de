#pragma once

#include "resources/InstanceResource.h"
#include "resources/PhysicsInstanceData.h"

#include <cstdint>

struct Bound;

// A physics instance (UC_IPHYSICS): the resource-tree face of one rigid body.
// It carries the body's bound for the broad phase and copies the body's pose
// every frame through the update queue, then queues the world-tree update of
// the instances attached to it. Its description key is "flags" (the pose
// mode). It counts as a live physics instance while loaded; unloading
// destroys its body. Game thread only.
class PhysicsInstanceResource : public InstanceResource {
public:
    PhysicsInstanceResource(const ResourceDescriptor& descriptor, const Bound* bound);
    // As unload when loaded; then empties the dependents and destroys a body
    // still linked.
    ~PhysicsInstanceResource() override;

    ResourceData* getData(float) override { return &data; }
    int isUpdateable() override { return 1; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;
    int update(float value, T_List* deferred) override;

    // Loaded at detail 1.0, counted, for a body created at run time.
    void setLoadedForBody();

    PhysicsInstanceData data;

private:
    void destroyBody();
};

// The factory of UC_IPHYSICS.
Resource* res_make_physics_instance(const ResourceDescriptor& descriptor, const Bound* bound,
                                    uint32_t extra);
