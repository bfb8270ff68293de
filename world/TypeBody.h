#pragma once

#include "platform/Matrix3.h"
#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "resources/res_data_line.h"

#include <cstdint>

class ArgPack;
class BodyDefinition;
class ResourcePackage;

// What a descriptor element is.
enum TypeBodyKind : int32_t {
    TYPEBODY_NONE = 0,
    TYPEBODY_BODY = 1,   // a physical body
    TYPEBODY_AREA = 2,   // a trigger volume, or a part's click area
    TYPEBODY_RENDER = 3, // a render part, or a shadow caster
};

// One element of an object-like type's descriptor, placed in the type's own
// axes. The type owns the body definition (its delete-with-last-body flag is
// cleared, so bodies made from it never free it) and destroys it through
// destroyDefinition; the link clears itself should physics free it first.
// resource is the element's render type or shadow mesh. Game thread only.
struct TypeBody {
    int32_t kind = TYPEBODY_NONE;
    TrackedPtr definition;
    ResourceRef resource;
    Vector3 position = {};
    Matrix3 orientation = {};
    int32_t flags = 0;

    BodyDefinition* bodyDefinition() const;
    // Takes definition as the element's own: the link points at it and its
    // BD_AUTODELETE flag is cleared. Null only clears the link.
    void ownDefinition(BodyDefinition* made);
    // Frees the definition (PhysicsWorld::destroyDefinition) and clears the
    // link; nothing without one.
    void destroyDefinition();
    // position and orientation from the six numbers of a descriptor line's
    // pose (world_set_pose).
    void setPose(const float pose[6]);
};

// A pose as descriptor lines give it: x, y, z, then yaw, pitch and roll in
// radians (Matrix3::setFromYpr).
void world_set_pose(Vector3& position, Matrix3& orientation, const float pose[6]);
// The pose of an object's creation text "%f,%f,%f,%f,%f,%f" (x, y, z, yaw,
// pitch, roll; missing values 0; null reads as ""), as world_set_pose makes
// it.
void world_read_pose(const char* params, Vector3& position, Matrix3& orientation);
// The same from a reCreate pack "ffffff" (null or short: the values left 0).
void world_read_pack_pose(const ArgPack* pack, Vector3& position, Matrix3& orientation);

// The definition a descriptor element's shape word names, with mass and the
// sizes a, b, c: a word that reads as a non-zero decimal number is the
// package-relative id of a physics body type of package, whose shape the
// definition shares (null when the id names none); "ball" and "sphere" a
// sphere of radius a; "rodx", "rody", "rodz" capsules (a, b) along x, y, z;
// "box" a box of half extents a, b, c; any other word the convex hull of the
// mesh file it names. Words are compared without regard to case. Null when
// no definition results.
BodyDefinition* world_shape_definition(const ResourcePackage* package, const char* shape,
                                       float mass, const float sizes[3]);
// The numbered form alone: *numbered tells whether shape reads as a
// non-zero decimal number; the result is its shared-shape definition, or
// null (always null when not numbered).
BodyDefinition* world_numbered_definition(const ResourcePackage* package, const char* shape,
                                          float mass, bool* numbered);

// The values of a descriptor's element line; what a line does not give
// stays 0 (an empty shape word).
struct TypeBodyLine {
    float pose[6] = {};
    float mass = 0.0f;
    char shape[RES_TEXT_WORD_SIZE] = {};
    float sizes[3] = {};
    unsigned renderType = 0;
};
// The arguments of a "body" line ("%f %f %f %f %f %f %f %s %f %f %f": pose,
// mass, shape word, sizes), of a "trigger" line (the same without the mass)
// and of a "render" line ("%x %f %f %f %f %f %f": render type, pose).
void world_read_body_line(const char* arguments, TypeBodyLine& out);
void world_read_trigger_line(const char* arguments, TypeBodyLine& out);
void world_read_render_line(const char* arguments, TypeBodyLine& out);

// Where an element of a thing placed at (position, rotation) stands in the
// world: rotation x element position + position, rotation x element
// orientation.
void world_element_pose(const Vector3& position, const Matrix3& rotation, const TypeBody& element,
                        Vector3& outPosition, Matrix3& outRotation);
