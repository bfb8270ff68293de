#pragma once

#include "resources/Resource.h"
#include "resources/ResourceData.h"
#include "resources/ResourceServices.h"

#include <cstdint>

class BodyDefinition;
class CollisionShape;
struct Bound;

// The data object of a physics body type: the collision shape and the body
// definition made from it, both owned here and shared by the bodies of the
// type (physics makes and frees them through the resource services).
class PhysicsBodyTypeData : public ResourceData {
public:
    uint32_t reserved = 0;
    CollisionShape* shape = nullptr;
    BodyDefinition* definition = nullptr;
};

// A physics body type (UC_TPHYSICSBODY). Its description keys are "shape"
// (mesh file), "type" (6 convex mesh, 7 triangle mesh), "friction",
// "coll_coeff" (restitution), "skin" (swept radius), "mass" and "inertia"
// (ignored). With a shape file physics reads the shape and makes the
// definition; the type loads at detail 1.0 when the file gave triangles,
// else 0.0 (the definition is still made). Game thread only.
class PhysicsBodyTypeResource : public Resource {
public:
    explicit PhysicsBodyTypeResource(const ResourceDescriptor& descriptor);
    ~PhysicsBodyTypeResource() override;

    ResourceData* getData(float) override { return &data; }
    // When loaded: frees definition and shape, detail 0. Returns 0.
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    PhysicsBodyTypeData data;
};

// Reads the keys of a body type's description (length bytes) into
// description, whose shapeFile then points into file (RES_TEXT_WORD_SIZE
// bytes; empty text: no shape). Keys not given keep their values.
void res_read_body_description(const void* bytes, uint32_t length,
                               PhysicsBodyDescription& description, char* file);

// The factory of UC_TPHYSICSBODY.
Resource* res_make_physics_body_type(const ResourceDescriptor& descriptor, const Bound* bound,
                                     uint32_t extra);
