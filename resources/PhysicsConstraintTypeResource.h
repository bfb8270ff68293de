#pragma once

#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

struct Bound;

// The data object of a physics constraint type: nothing yet.
class PhysicsConstraintTypeData : public ResourceData {
public:
    uint32_t reserved = 0;
};

// A physics constraint type (UC_TPHYSICSCONSTRAINT), a placeholder without
// content: its description may name a "sourcefile", which changes nothing.
// Loads at detail 1.0 with a description, 0.0 without. Game thread only.
class PhysicsConstraintTypeResource : public Resource {
public:
    explicit PhysicsConstraintTypeResource(const ResourceDescriptor& descriptor);
    ~PhysicsConstraintTypeResource() override;

    ResourceData* getData(float) override { return &data; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    PhysicsConstraintTypeData data;
};

// The factory of UC_TPHYSICSCONSTRAINT.
Resource* res_make_physics_constraint_type(const ResourceDescriptor& descriptor, const Bound* bound,
                                           uint32_t extra);
