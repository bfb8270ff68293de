#pragma once

class Polyhedron;
struct BodyState;
struct Vector3;

// How far two convex cores without a swept radius press into each other.
// The closest-feature walk measures separated cores exactly, but answers a
// penetration with one feature pair: the height of one vertex below one
// face, the far end of an edge below a face, or, for two boxes lying exactly
// one over the other, a vertex on the plane of a side face at height 0, or
// even the distance from a sunken vertex to an edge, which reads as a
// separation. Contacts need the direction along which the cores overlap
// least: the separating-axis test over both cores' face normals and the
// cross products of their edge directions finds it, with the face normals
// preferred over an edge axis that is only a little shallower.
//
// distance, normal and the points are a query's answer (points in their own
// body's axes, normal from B towards A). When the cores, projected on that
// normal, lie apart by at least the distance (which every true separation
// does), the answer stands. Otherwise the separating-axis test decides: when
// some axis separates the cores the answer stands as well; when none does,
// the result is minus the least depth, normal its axis turned from B towards
// A (moving A by the depth along it parts the cores), pointA the centre of
// A's core vertices within the contact tolerance of A's deepest one (A's
// axes) and pointB that place moved by the depth along the normal (B's
// axes). Cores of more than 64 vertices are never tested.
float phys_core_penetration(const BodyState& stateA, const Polyhedron& coreA,
                            const BodyState& stateB, const Polyhedron& coreB, float distance,
                            Vector3& normal, Vector3& pointA, Vector3& pointB);

// The gap between two cores seen along the unit axis n (pointing from B
// towards A): the lowest point of A's core along n minus the highest of B's.
// The distance of the cores is never smaller, so a gap says they are at
// least that far apart; a negative value says nothing.
float phys_core_gap(const BodyState& stateA, const Polyhedron& coreA, const BodyState& stateB,
                    const Polyhedron& coreB, const Vector3& n);
