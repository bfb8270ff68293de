/*
 * Tests the graph of vertices, edges and faces that a convex shape is turned into. Features refer
 * to one another through neighbour entries, and each entry carries a plane, a point and a normal,
 * that bounds the feature's region towards that neighbour. The builders take triangles, box sizes,
 * bounds, a segment or a point; the helpers then walk the result and check its links and planes.
 * Vertex arrays may be borrowed from the caller or owned, which decides what clearing frees.
 */
#include "physics/Polyhedron.h"

#include "tests/fixtures/convex_meshes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

int count_type(const Polyhedron& p, int type) {
    int n = 0;
    for (int i = 0; i < p.featureCount; ++i) {
        n += p.features[i].type == type;
    }
    return n;
}

// The points a feature consists of: a vertex, an edge's two ends, a face's
// corners (the first ends of its edges).
std::vector<Vector3> feature_points(const PolyFeature& f) {
    std::vector<Vector3> points{*f.point};
    if (f.type == POLY_EDGE) {
        // An edge's point is its first end, and neighbour 1 is the vertex at its second end.
        points.push_back(*f.neighbours[1].feature->point);
    } else if (f.type == POLY_FACE) {
        for (int j = 0; j < f.neighbourCount; ++j) {
            const PolyFeature* edge = f.neighbours[j].feature;
            // Both ends of each edge are taken, so corners repeat. That does no harm, since the
            // points are merely tested against planes.
            points.push_back(*edge->point);
            points.push_back(*edge->neighbours[1].feature->point);
        }
    }
    return points;
}

// Every feature lies inside its own region with respect to each neighbour.
void expect_points_pass_own_planes(const Polyhedron& p) {
    for (int i = 0; i < p.featureCount; ++i) {
        const PolyFeature& f = p.features[i];
        for (const Vector3& point : feature_points(f)) {
            for (int j = 0; j < f.neighbourCount; ++j) {
                const PolyNeighbour& n = f.neighbours[j];
                Vector3 d{point.x - n.planePoint->x, point.y - n.planePoint->y,
                          point.z - n.planePoint->z};
                // This is the signed distance to the plane, positive on the feature's own side.
                // Points may lie on the plane itself, as an edge's end does on the plane towards
                // that vertex, so a small negative rounding error is allowed.
                EXPECT_GE(dot(d, n.planeNormal), -1e-6f) << "feature " << i << " entry " << j;
            }
        }
    }
}

// The shape every closed mesh has: vertices with their edges, edges with two
// vertices and two faces, faces with three edges.
void expect_closed_structure(const Polyhedron& p) {
    for (int i = 0; i < p.featureCount; ++i) {
        const PolyFeature& f = p.features[i];
        if (f.type == POLY_EDGE) {
            // Asserted rather than expected, because the checks below read entries 0 to 3. The
            // order matters as well: the two vertices come first and the two faces after them.
            ASSERT_EQ(f.neighbourCount, 4);
            EXPECT_EQ(f.neighbours[0].feature->type, POLY_VERTEX);
            EXPECT_EQ(f.neighbours[1].feature->type, POLY_VERTEX);
            EXPECT_EQ(f.neighbours[2].feature->type, POLY_FACE);
            EXPECT_EQ(f.neighbours[3].feature->type, POLY_FACE);
        } else if (f.type == POLY_VERTEX) {
            // At a corner of a closed solid at least three edges meet.
            EXPECT_GE(f.neighbourCount, 3);
            for (int j = 0; j < f.neighbourCount; ++j) {
                EXPECT_EQ(f.neighbours[j].feature->type, POLY_EDGE);
            }
        }
    }
}

struct ClosedRow {
    const char* name;
    TriangleMesh mesh;
    // Expected total of vertices, edges and faces; for the cube 8 + 18 + 12 = 38, as its triangles
    // add a diagonal to each side.
    int features;
};

} // namespace

TEST(Polyhedron, ClosedMeshesGetVerticesPlusEdgesPlusFacesStartingWithTheirFirstFace) {
    const ClosedRow rows[] = {
        {"cube", box_mesh({0, 0, 0}, {2, 2, 2}), 38},
        {"tetrahedron", tetrahedron_mesh(), 14},
        {"octahedron", octahedron_mesh(1), 6 + 12 + 8},
        {"hexagonal prism", prism_mesh(6, 1, 0.5f), 12 + 30 + 20},
        {"icosahedron", icosphere_mesh(0, 1), 12 + 30 + 20},
        {"icosphere 42", icosphere_mesh(1, 1), 42 + 120 + 80},
        {"inward cube", inverted(box_mesh({0, 0, 0}, {1, 1, 1})), 38},
    };
    for (const ClosedRow& row : rows) {
        SCOPED_TRACE(row.name);
        const TriangleMesh& m = row.mesh;
        // Declared inside the loop, so it is destroyed before the row whose vertex array it points
        // to.
        Polyhedron p;
        ASSERT_EQ(
            p.buildFromTriangles(m.vertexCount(), m.vertices.data(), m.faceCount(), m.faces.data()),
            0);
        // A triangle has three edges and each is shared by two triangles, so there are 3/2 edges
        // per face.
        EXPECT_EQ(p.featureCount, m.vertexCount() + m.faceCount() * 3 / 2 + m.faceCount());
        EXPECT_EQ(p.featureCount, row.features);
        // No slot is left over: for a closed mesh the capacity equals the number of features.
        EXPECT_EQ(p.featureCapacity, row.features);
        EXPECT_EQ(p.features[0].type, POLY_FACE);
        EXPECT_EQ(p.vertices, m.vertices.data()); // used in place
        // The vertices belong to the mesh, so the polyhedron may free the features but not them.
        EXPECT_EQ(p.ownership, Polyhedron::OWNS_FEATURES);
        EXPECT_EQ(count_type(p, POLY_VERTEX), m.vertexCount());
        EXPECT_EQ(count_type(p, POLY_FACE), m.faceCount());
        expect_closed_structure(p);
        expect_points_pass_own_planes(p);
    }
}

TEST(Polyhedron, BoxAndBoundsHaveTheBoxGraphWithNormalsInTableOrder) {
    // The arguments are half sizes, so this box and the one built from the bounds should be
    // identical and go through the same checks.
    Polyhedron box;
    box.buildBox(1, 2, 3);
    Polyhedron bounds;
    bounds.buildFromBounds(Vector3{-1, -2, -3}, Vector3{1, 2, 3});
    // Faces are compared in the order they appear in the feature array. Note that +x comes before
    // -x, unlike the other two axes.
    const Vector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0},
                                {0, 1, 0},  {1, 0, 0}, {-1, 0, 0}};
    for (const Polyhedron* p : {&box, &bounds}) {
        // 8 vertices, 12 edges and 6 four-sided faces, without the diagonals that the triangulated
        // cube has.
        ASSERT_EQ(p->featureCount, 26);
        EXPECT_EQ(p->vertexCount, 8);
        // Here the vertices are made by the builder, so both arrays are owned.
        EXPECT_EQ(p->ownership, Polyhedron::OWNS_FEATURES | Polyhedron::OWNS_VERTICES);
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of the index choose the positive side in x, y and z; vertex 5 is (1,
            // -2, 3).
            EXPECT_EQ(p->vertices[i].x, (i & 1) ? 1 : -1);
            EXPECT_EQ(p->vertices[i].y, (i & 2) ? 2 : -2);
            EXPECT_EQ(p->vertices[i].z, (i & 4) ? 3 : -3);
        }
        int face = 0;
        for (int i = 0; i < p->featureCount; ++i) {
            const PolyFeature& f = p->features[i];
            if (f.type == POLY_VERTEX) {
                EXPECT_EQ(f.neighbourCount, 3);
            } else if (f.type == POLY_EDGE) {
                ASSERT_EQ(f.neighbourCount, 4);
                EXPECT_EQ(f.neighbours[2].feature->type, POLY_FACE);
                EXPECT_EQ(f.neighbours[3].feature->type, POLY_FACE);
            } else {
                EXPECT_EQ(f.neighbourCount, 4);
                // Stops a seventh face from reading past the table of normals.
                ASSERT_LT(face, 6);
                EXPECT_EQ(f.vector.x, normals[face].x);
                EXPECT_EQ(f.vector.y, normals[face].y);
                EXPECT_EQ(f.vector.z, normals[face].z);
                ++face;
            }
        }
        EXPECT_EQ(face, 6);
        EXPECT_EQ(count_type(*p, POLY_VERTEX), 8);
        EXPECT_EQ(count_type(*p, POLY_EDGE), 12);
        expect_points_pass_own_planes(*p);
    }
    EXPECT_EQ(box.features[0].type, POLY_FACE);
}

TEST(Polyhedron, EdgePlanesFaceAwayFromTheOtherEndAndVerticesMirrorThem) {
    Polyhedron box;
    box.buildBox(1, 1, 1);
    for (int i = 0; i < box.featureCount; ++i) {
        const PolyFeature& e = box.features[i];
        if (e.type != POLY_EDGE) {
            continue;
        }
        const PolyNeighbour& a = e.neighbours[0];
        const PolyNeighbour& b = e.neighbours[1];
        // Pointers are compared, not coordinates: the plane has to refer to the same stored vertex
        // as the edge and its end feature.
        EXPECT_EQ(a.planePoint, e.point);
        EXPECT_EQ(a.planePoint, a.feature->point);
        EXPECT_EQ(b.planePoint, b.feature->point);
        // The edge's vector runs from its first end to its second. The plane at the first end has
        // its normal along that vector and the one at the second end against it, so the edge
        // itself lies on the positive side of both.
        EXPECT_FLOAT_EQ(dot(a.planeNormal, e.vector), 1);
        EXPECT_FLOAT_EQ(dot(b.planeNormal, e.vector), -1);
        // The vertices hold the edge with the opposite normals.
        for (int end = 0; end < 2; ++end) {
            const PolyFeature* v = e.neighbours[end].feature;
            // Counts the entries that lead back to this edge. There has to be exactly one, since a
            // missing or doubled link would break a walk from feature to feature.
            int found = 0;
            for (int j = 0; j < v->neighbourCount; ++j) {
                if (v->neighbours[j].feature == &e) {
                    ++found;
                    // Seen from the vertex the sign is reversed: at the first end the normal
                    // points out of the edge, so the vertex's region starts where the edge's
                    // stops.
                    EXPECT_FLOAT_EQ(dot(v->neighbours[j].planeNormal, e.vector), end == 0 ? -1 : 1);
                }
            }
            EXPECT_EQ(found, 1);
        }
        // Edge-face planes are perpendicular to the face and point into it for
        // the face, out of it for the edge.
        for (int j = 2; j < 4; ++j) {
            const PolyFeature* f = e.neighbours[j].feature;
            // The plane towards a face stands upright on it, so its normal has no part along the
            // face normal.
            EXPECT_NEAR(dot(e.neighbours[j].planeNormal, f->vector), 0, 1e-6);
            int back = 0;
            for (int k = 0; k < f->neighbourCount; ++k) {
                if (f->neighbours[k].feature == &e) {
                    ++back;
                    // The two entries for one border have opposite normals, so a point strictly on
                    // one side belongs to one of the two features and not to both.
                    EXPECT_FLOAT_EQ(dot(f->neighbours[k].planeNormal, e.neighbours[j].planeNormal),
                                    -1);
                }
            }
            EXPECT_EQ(back, 1);
        }
    }
}

TEST(Polyhedron, PointAndSegmentCores) {
    Polyhedron point;
    point.buildPoint();
    ASSERT_EQ(point.featureCount, 1);
    EXPECT_EQ(point.vertexCount, 1);
    EXPECT_EQ(point.features[0].type, POLY_VERTEX);
    EXPECT_EQ(point.features[0].point, &point.vertices[0]);
    EXPECT_EQ(point.vertices[0].x, 0);
    // Without neighbours there are no planes, so no point can fall outside the vertex's region.
    EXPECT_EQ(point.features[0].neighbourCount, 0);

    Polyhedron segment;
    segment.buildSegment(Vector3{0, -2, 0}, Vector3{0, 2, 0});
    ASSERT_EQ(segment.featureCount, 3);
    // A segment stores its two vertices first and the edge last, so slot 0 is a vertex here and
    // not a face.
    const PolyFeature& p = segment.features[0];
    const PolyFeature& q = segment.features[1];
    const PolyFeature& e = segment.features[2];
    EXPECT_EQ(p.type, POLY_VERTEX);
    EXPECT_EQ(q.type, POLY_VERTEX);
    EXPECT_EQ(e.type, POLY_EDGE);
    EXPECT_EQ(p.point->y, -2);
    EXPECT_EQ(q.point->y, 2);
    // The ends are 4 apart, so a value of 1 shows that the direction is normalised.
    EXPECT_EQ(e.vector.y, 1);
    // The usual four entries shrink to the two ends, because a segment has no faces.
    ASSERT_EQ(e.neighbourCount, 2);
    EXPECT_EQ(e.neighbours[0].feature, &p);
    EXPECT_EQ(e.neighbours[0].planeNormal.y, 1);
    EXPECT_EQ(e.neighbours[1].feature, &q);
    EXPECT_EQ(e.neighbours[1].planeNormal.y, -1);
    ASSERT_EQ(p.neighbourCount, 1);
    EXPECT_EQ(p.neighbours[0].feature, &e);
    // The region of the lower vertex is what lies below y = -2, the mirror image of the edge's
    // plane there.
    EXPECT_EQ(p.neighbours[0].planeNormal.y, -1);
    ASSERT_EQ(q.neighbourCount, 1);
    EXPECT_EQ(q.neighbours[0].planeNormal.y, 1);
    expect_points_pass_own_planes(segment);
}

TEST(Polyhedron, FlatQuadAndTwoFacedTriangle) {
    TriangleMesh quad = flat_quad_mesh();
    Polyhedron flat;
    ASSERT_EQ(flat.buildFromTriangles(4, quad.vertices.data(), 2, quad.faces.data()), 0);
    // Four outline edges and the diagonal shared by the two triangles make five.
    EXPECT_EQ(flat.featureCount, 4 + 5 + 2);
    EXPECT_EQ(count_type(flat, POLY_EDGE), 5);

    // Front and back face over the same three vertices, as a cached static
    // triangle is built.
    TriangleMesh tri = lone_triangle_mesh();
    // The same corners in reverse order give a second face with the opposite normal, so each edge
    // has two faces and the mesh closes up.
    tri.triangle(0, 2, 1);
    Polyhedron two;
    ASSERT_EQ(two.buildFromTriangles(3, tri.vertices.data(), 2, tri.faces.data()), 0);
    ASSERT_EQ(two.featureCount, 8);
    // Slots are filled in the order features are reached: the first face, then its corners, with
    // an edge following once both of its ends exist. The back face is reached last.
    const int order[8] = {POLY_FACE,   POLY_VERTEX, POLY_VERTEX, POLY_EDGE,
                          POLY_VERTEX, POLY_EDGE,   POLY_EDGE,   POLY_FACE};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(two.features[i].type, order[i]) << i;
    }
    const Vector3* v = tri.vertices.data();
    EXPECT_EQ(two.features[1].point, &v[0]);
    EXPECT_EQ(two.features[2].point, &v[1]);
    EXPECT_EQ(two.features[4].point, &v[2]);
    EXPECT_EQ(two.features[0].vector.z, 1);
    EXPECT_EQ(two.features[7].vector.z, -1);
    // Slots of the three edges and of their end vertices, in step with each other. The ends follow
    // the front face round: corners 0 to 1, 1 to 2 and 2 to 0.
    const int edges[3] = {3, 5, 6};
    const int ends[3][2] = {{1, 2}, {2, 4}, {4, 1}};
    for (int i = 0; i < 3; ++i) {
        const PolyFeature& e = two.features[edges[i]];
        ASSERT_EQ(e.neighbourCount, 4);
        EXPECT_EQ(e.neighbours[0].feature, &two.features[ends[i][0]]);
        EXPECT_EQ(e.neighbours[1].feature, &two.features[ends[i][1]]);
        // The face that was built first takes entry 2 and the face on the other side entry 3.
        EXPECT_EQ(e.neighbours[2].feature, &two.features[0]);
        EXPECT_EQ(e.neighbours[3].feature, &two.features[7]);
    }
    expect_points_pass_own_planes(two);
}

TEST(Polyhedron, ShapesThatDoNotCloseUpRunOutOfSlotsAndKeepWhatWasBuilt) {
    // With 24 vertices the sides share no corners, so each of the six has five edges of its own.
    // That needs 24 + 30 + 12 = 66 slots, but the capacity counts 18 edges and comes to 54.
    TriangleMesh seam = seam_box_mesh({-1, -1, -1}, {1, 1, 1});
    ASSERT_EQ(seam.vertexCount(), 24);
    Polyhedron p;
    EXPECT_EQ(p.buildFromTriangles(24, seam.vertices.data(), 12, seam.faces.data()),
              Polyhedron::BUILD_OVERFLOW);
    // The features built before the slots ran out are kept, and they fill the array to the end.
    EXPECT_EQ(p.featureCount, p.featureCapacity);
    EXPECT_EQ(p.featureCapacity, 24 + 18 + 12);
    EXPECT_EQ(p.features[0].type, POLY_FACE);

    // A corner outside the vertex array or an odd corner count is refused
    // before anything reads it.
    TriangleMesh cube = box_mesh({0, 0, 0}, {1, 1, 1});
    // The cube has vertices 0 to 7, so 8 is the first index past the end.
    cube.faces[5].corners[2] = 8;
    EXPECT_EQ(p.buildFromTriangles(8, cube.vertices.data(), 12, cube.faces.data()),
              Polyhedron::BUILD_OVERFLOW);
    // A fresh mesh, so that the corner count is now the sole thing wrong with it.
    cube = box_mesh({0, 0, 0}, {1, 1, 1});
    cube.faces[0].cornerCount = 5;
    EXPECT_EQ(p.buildFromTriangles(8, cube.vertices.data(), 12, cube.faces.data()),
              Polyhedron::BUILD_OVERFLOW);
}

TEST(Polyhedron, ClearAndRebuildFreeWhatIsOwned) {
    Polyhedron p;
    p.buildBox(1, 1, 1);
    p.buildSegment(Vector3{0, 0, 0}, Vector3{1, 0, 0}); // clears the box first
    // The count is 3 and not 26 + 3, so the new shape replaces the old one instead of being added
    // to it.
    EXPECT_EQ(p.featureCount, 3);
    TriangleMesh tetra = tetrahedron_mesh();
    // Goes from owned to borrowed vertices on the same object; the segment's own array has to be
    // released and the mesh's array must not be.
    ASSERT_EQ(p.buildFromTriangles(4, tetra.vertices.data(), 4, tetra.faces.data()), 0);
    p.clear();
    EXPECT_EQ(p.vertexCount, 0);
    // Pointers, counts and ownership are all reset, which lets the object be built again or
    // destroyed without a second free.
    EXPECT_EQ(p.vertices, nullptr);
    EXPECT_EQ(p.featureCount, 0);
    EXPECT_EQ(p.featureCapacity, 0);
    EXPECT_EQ(p.features, nullptr);
    EXPECT_EQ(p.ownership, 0u);
    EXPECT_EQ(tetra.vertices[1].x, 1); // the borrowed vertices are untouched
    p.buildPoint();                    // freed by the destructor
}
