#pragma once

class CollisionShape;
struct BodyState;
struct PolyFeature;
struct Vector3;

// A closest-feature query between a body's core (A) and a static triangle's
// two-faced core (B) may end with an edge of the triangle crossing a face of
// the body's core. The query then reports the height of the edge's far end
// below that face, which for a long edge (the diagonal of a floor) is metres
// and says nothing about the body, and the normal of the body's face, which
// may be a side face. For that ending this replaces the result by what the
// body really presses into the triangle: the distance becomes the height of
// the body core's deepest vertex below the triangle's plane (at most 0), the
// normal the triangle's front normal (world axes), point A the centre of the
// core's vertices within the contact tolerance of that deepest one (A's
// axes) and point B its foot on the plane (B's axes). The same holds for a
// query that ends on the triangle's back face while the body's origin lies
// in front of the plane: a body pressed a little into the triangle is not
// behind it, where its depth would read as its whole height and push it
// through; the triangle's feature then becomes the front face. Other endings
// are returned unchanged. The states are those the query used.
float phys_triangle_edge_depth(float distance, const BodyState& bodyState,
                               const CollisionShape& bodyShape, const BodyState& place,
                               const CollisionShape& triangleShape, const PolyFeature* bodyFeature,
                               PolyFeature** triangleFeature, Vector3* pointA, Vector3* pointB,
                               Vector3* normal);
