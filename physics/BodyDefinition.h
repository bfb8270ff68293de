#pragma once

#include "platform/Matrix3.h"
#include "platform/T_List.h"
#include "platform/TrackedPtr.h"

class CollisionShape;

// Definition flags.
enum BodyDefinitionFlag : unsigned {
    BD_AUTODELETE = 0x1,   // destroyed with its last body
    BD_NOGRAVITY = 0x2,    // bodies get RB_NOGRAVITY
    BD_MASSLESS = 0x4,     // no mass: bodies never move and are immovable in contacts
    BD_EFFECT = 0x8,       // bodies get RB_EFFECT
    BD_NOTRIANGLES = 0x20, // bodies are not tested against static triangles
    BD_SIMPLE = 0x40,      // bodies get RB_SIMPLE (one Euler step)
    BD_BUOYANT = 0x80,     // air buoyancy: -(volume x airDensity) x gravity each step
    BD_CONTAINER = 0x100,  // a root container: bodies linked below it get no Attachment
    BD_LINEAR = 0x200,     // with BD_SIMPLE: only position and velocity are stepped
    BD_OWNSSHAPE = 0x400,  // the shape was made with the definition and dies with it
};

// What many bodies share: mass, inertia, damping, volume, flags and the shape.
// The PhysicsWorld owns every definition in its definition list; bodies and
// object types hold them through TrackedPtr links, which the definition clears
// when it dies. Game thread only.
class BodyDefinition : public T_ListNode, public TrackedTarget {
public:
    BodyDefinition() = default;
    // Releases the shape link; the bases then clear every TrackedPtr to the
    // definition and unlink it from its list.
    ~BodyDefinition() override;

    // 1 / mass; 0 for a massless definition.
    float inverseMass = 0.0f;
    // Inverse inertia tensor in body axes.
    Matrix3 bodyInverseInertia = {};
    // The inverse of bodyInverseInertia where that is regular, else zero.
    Matrix3 inertia = {};
    // The CollisionShape; may be clear.
    TrackedPtr shape;
    // -0.005 x mass: the force damping x velocity acts each step.
    float linearDamping = 0.0f;
    // -0.01 x mass: angular momentum is scaled by 1 + inverseMass x this each step.
    float angularDamping = 0.0f;
    // The shape's volume, for air buoyancy.
    float volume = 0.0f;
    int bodyCount = 0;
    unsigned flags = 0;

    CollisionShape* collisionShape() const;

    // Sets both matrices (and the shape's volume and, for spheres, its core
    // offset) from the shape's type and sizes and the inverse mass. A massless
    // definition gets zero matrices. A term whose divisor is 0 (a radius of 0,
    // a box flat in two directions) is 0: no turning about that axis. A hull
    // integrates its mesh: the volume, coreOffset = the centre of mass, the
    // vertices re-centred on it, the inverse of the unit-mass inertia scaled by
    // the inverse mass; a hull with no mesh, or a flat or degenerate one, keeps
    // its vertices and takes the sphere of its bounding radius with volume 0.
    void computeMassProperties();
    // As computeMassProperties for a sphere of radius, whatever the shape.
    void setSphereMassProperties(float radius);

    // Whether a definition gives its bodies no mass; a missing one counts as massless.
    static bool isMassless(const BodyDefinition* definition);

private:
    void computeHullMassProperties(CollisionShape& shape);
};
