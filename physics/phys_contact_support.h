#pragma once

class CollisionShape;
class ContactJoint;
struct BodyState;

// A contact of a vertex or edge of one core with a face of the other (or
// with an edge beside a face turned towards it) stands for every vertex of
// the first core that lies as close to that face, within the contact
// tolerance: a box lying flat on a triangle or on another box is carried by
// its whole face, not by the one corner the closest-feature walk ended on.
// Both points slide along the face, by the same amount in world axes, to the
// centre of those vertices when it lies over the face, else to the centre of
// those among them over the face (a box half over an edge tips over it); the
// normal, the distance and the points' separation along the normal stay as
// the query left them. With fewer than two such vertices nothing changes.
// The states place the cores (those of the last query); shapeB is the shape
// whose core holds featureB (a static triangle's polyhedron for triangle
// contacts). Game thread only.
void phys_spread_contact_points(ContactJoint& contact, const BodyState& stateA,
                                const BodyState& stateB, const CollisionShape& shapeA,
                                const CollisionShape& shapeB);
