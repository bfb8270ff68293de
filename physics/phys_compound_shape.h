#pragma once

class RigidBody;
struct Vector3;

// Rebuilds the body's own shape as the bounding shape of its attached
// children that take part in collisions (not RB_EFFECT), in the body's current
// frame. A sphere or shapeless body becomes a sphere about its origin; a box
// or hull body becomes a hull whose core is the box around the children's
// points, taken relative to the centre c. For a massless body c becomes the
// box centre, unless it keeps its own mass (RB_MASSFROMSHAPE) and with it its
// origin. Other shape types, and a body without a shape, are left alone.
void phys_build_compound_shape(RigidBody& body, Vector3& centre);
