#pragma once

class CollisionShape;

#include "platform/Matrix3.h"
#include "platform/Vector3.h"

// Volume integrals over a closed triangle surface (divergence theorem over
// projection and face integrals), in double precision: the volume, the first
// moments (x, y, z), the second moments (x², y², z²) and the products (xy, yz,
// zx). A surface wound inward throughout gives the negated values; an open or
// mixed surface gives meaningless ones. Triangles with a zero normal have no
// area and add nothing.
struct MeshIntegrals {
    double volume;
    double first[3];
    double second[3];
    double products[3];
};

// Over the mesh fields of shape.
void phys_mesh_integrals(const CollisionShape& shape, MeshIntegrals& out);

// The centre of mass and the inertia tensor of unit mass about it, from the
// integrals. Result 0, or PHYS_MASS_DEGENERATE (outputs unset) when |volume|
// is below 1e-9 m³ or a value is not finite.
int phys_mesh_unit_inertia(const MeshIntegrals& integrals, Vector3& centre, Matrix3& inertia);

constexpr int PHYS_MASS_DEGENERATE = -1;

// The mass properties of a convex mesh shape: inverseInertia becomes the
// inverse of the unit-mass inertia about the centre of mass (callers scale it by
// the inverse mass), every vertex moves by minus the centre, the centre (in the
// coordinates before the move) goes to *centre when it is given and the volume
// to the shape's volume. Result 0, or PHYS_MASS_DEGENERATE for a flat or
// degenerate mesh (also when the inverse is not finite), which then changes
// nothing: the caller gives such a shape a sphere's mass properties.
int phys_mesh_mass_properties(CollisionShape& shape, Matrix3& inverseInertia, Vector3* centre);
