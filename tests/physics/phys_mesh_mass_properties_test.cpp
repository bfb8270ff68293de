/*
 * Integrates volume, first and second moments over the surface of triangle meshes and compares
 * them with solids whose values are known in closed form. phys_mesh_integrals produces the raw
 * sums, phys_mesh_unit_inertia divides them into a centre and an inertia per unit mass, and
 * phys_mesh_mass_properties also moves the vertices to the centre and inverts the inertia.
 * MeshView lends a private copy of a fixture to a shape, so each test sees changed vertices in
 * view.data while its source stays as it was.
 */
#include "physics/phys_mesh_mass_properties.h"

#include "physics/CollisionShape.h"

#include "tests/fixtures/convex_meshes.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A shape over the fixture's arrays (of no shape type, so nothing is freed),
// with the unit normals the mesh reader would store.
struct MeshView {
    // The shape points into the vectors of this object's own copy. Neither vector may grow
    // afterwards, and a copied MeshView would still point at the arrays of the first one.
    explicit MeshView(const TriangleMesh& source) : data(source) {
        for (MeshTriangle& f : data.faces) {
            const Vector3& v0 = data.vertices[f.corners[0]];
            const Vector3& v1 = data.vertices[f.corners[1]];
            const Vector3& v2 = data.vertices[f.corners[2]];
            // (V1 - V0) x (V2 - V1) equals (V1 - V0) x (V2 - V0), so the corner order decides
            // which side the normal is on.
            f.normal.setCross(Vector3{v1.x - v0.x, v1.y - v0.y, v1.z - v0.z},
                              Vector3{v2.x - v1.x, v2.y - v1.y, v2.z - v1.z});
            f.normal.normalize();
        }
        mesh.vertexCount = data.vertexCount();
        mesh.vertices = data.vertices.data();
        mesh.triangleCount = data.faceCount();
        mesh.triangles = data.faces.data();
    }
    TriangleMesh data;
    CollisionShape mesh;
};

void expect_matrix(const Matrix3& m, const double (&expected)[3][3], double tolerance) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(m.m[r][c], expected[r][c], tolerance) << r << "," << c;
        }
    }
}

struct MassRow {
    const char* name;
    TriangleMesh mesh;
    double volume;
    Vector3 centre;
    // One value serves all three axes, and offDiagonal all the other entries, because each solid
    // in the table looks the same along x, y and z. Both are per unit mass and about the centre.
    double diagonal;
    double offDiagonal;
};

} // namespace

TEST(MeshMassProperties, VolumeCentreAndUnitInertiaOfClosedMeshes) {
    // The cube of side 2 gives (4 + 4) / 12 = 2/3. Turning a mesh inside out flips the sign of the
    // volume and of the moments alike, so centre and inertia, which are quotients, stay the same.
    const MassRow rows[] = {
        {"cube", box_mesh({0, 0, 0}, {2, 2, 2}), 8, {1, 1, 1}, 2.0 / 3, 0},
        {"inward cube", inverted(box_mesh({0, 0, 0}, {2, 2, 2})), -8, {1, 1, 1}, 2.0 / 3, 0},
        {"tetrahedron", tetrahedron_mesh(), 1.0 / 6, {0.25, 0.25, 0.25}, 0.075, 0.0125},
        {"inward tetrahedron",
         inverted(tetrahedron_mesh()),
         -1.0 / 6,
         {0.25, 0.25, 0.25},
         0.075,
         0.0125},
        // An octahedron of radius r: volume 4r³/3, inertia r²/5 on the diagonal.
        {"octahedron", octahedron_mesh(1.5f), 4.5, {0, 0, 0}, 0.45, 0},
    };
    for (const MassRow& row : rows) {
        SCOPED_TRACE(row.name);
        MeshView view(row.mesh);
        MeshIntegrals integrals;
        phys_mesh_integrals(view.mesh, integrals);
        EXPECT_NEAR(integrals.volume, row.volume, 1e-5);
        Vector3 centre;
        Matrix3 inertia;
        // A negative volume is accepted as well; what counts as degenerate is its size and not its
        // sign.
        ASSERT_EQ(phys_mesh_unit_inertia(integrals, centre, inertia), 0);
        EXPECT_NEAR(centre.x, row.centre.x, 1e-5);
        EXPECT_NEAR(centre.y, row.centre.y, 1e-5);
        EXPECT_NEAR(centre.z, row.centre.z, 1e-5);
        double d = row.diagonal, o = row.offDiagonal;
        const double expected[3][3] = {{d, o, o}, {o, d, o}, {o, o, d}};
        expect_matrix(inertia, expected, 1e-5);
    }
}

TEST(MeshMassProperties, EveryFixtureHullIsWoundOutward) {
    const TriangleMesh hulls[] = {regular_tetrahedron_mesh(1), prism_mesh(3, 1, 1),
                                  prism_mesh(7, 0.5f, 2), icosphere_mesh(0, 1),
                                  icosphere_mesh(1, 1)};
    for (const TriangleMesh& hull : hulls) {
        MeshView view(hull);
        MeshIntegrals integrals;
        phys_mesh_integrals(view.mesh, integrals);
        // The sign is the point: an inward winding would give a negative volume.
        EXPECT_GT(integrals.volume, 0.1);
        // First moment over volume is the centre of mass, here expected on the z axis.
        EXPECT_NEAR(integrals.first[0] / integrals.volume, 0, 1e-5);
        EXPECT_NEAR(integrals.first[1] / integrals.volume, 0, 1e-5);
    }
}

TEST(MeshMassProperties, TheShapeIsRecentredAndTakesTheInverseInertia) {
    MeshView cube(box_mesh({0, 0, 0}, {2, 2, 2}));
    Matrix3 inverse;
    // Filled with values that cannot be the answer, so an output that was not written shows up.
    Vector3 centre{9, 9, 9};
    ASSERT_EQ(phys_mesh_mass_properties(cube.mesh, inverse, &centre), 0);
    EXPECT_NEAR(cube.mesh.volume, 8, 1e-5);
    EXPECT_NEAR(centre.x, 1, 1e-6);
    // 1 / (2/3) = 1.5. The function knows no mass and returns the inverse per unit mass.
    const double cubeInverse[3][3] = {{1.5, 0, 0}, {0, 1.5, 0}, {0, 0, 1.5}};
    expect_matrix(inverse, cubeInverse, 1e-5);
    for (const Vector3& v : cube.data.vertices) {
        EXPECT_NEAR(std::fabs(v.x), 1, 1e-6);
        EXPECT_NEAR(std::fabs(v.y), 1, 1e-6);
        EXPECT_NEAR(std::fabs(v.z), 1, 1e-6);
    }

    MeshView tetra(tetrahedron_mesh());
    // The centre is optional; the vertices are moved all the same.
    ASSERT_EQ(phys_mesh_mass_properties(tetra.mesh, inverse, nullptr), 0);
    // The inverse of 0.075 on and 0.0125 off the diagonal: 1 / 0.0625 = 16, less 2 on the diagonal
    // gives 14, and -2 elsewhere. The tolerance is wider because the entries are larger and the
    // inversion magnifies rounding.
    const double tetraInverse[3][3] = {{14, -2, -2}, {-2, 14, -2}, {-2, -2, 14}};
    expect_matrix(inverse, tetraInverse, 1e-3);
    EXPECT_NEAR(tetra.data.vertices[0].x, -0.25, 1e-6);
}

TEST(MeshMassProperties, FlatOrDegenerateMeshesAreRefusedAndLeftAsTheyAre) {
    TriangleMesh quad = flat_quad_mesh();
    TriangleMesh lone = lone_triangle_mesh();
    TriangleMesh collapsed = box_mesh({0, 0, 0}, {1, 1, 0});              // zero height
    TriangleMesh tiny = box_mesh({0, 0, 0}, {0.0005f, 0.0005f, 0.0005f}); // 1.25e-10 m³
    for (const TriangleMesh* source : {&quad, &lone, &collapsed, &tiny}) {
        MeshView view(*source);
        Matrix3 inverse;
        // Identity, 7 and 3 are markers: a refusal must be decided before any output, the volume
        // or a vertex is written.
        inverse.setIdentity();
        Vector3 centre{7, 7, 7};
        view.mesh.volume = 3;
        EXPECT_EQ(phys_mesh_mass_properties(view.mesh, inverse, &centre), PHYS_MASS_DEGENERATE);
        EXPECT_EQ(inverse.m[0][0], 1);
        EXPECT_EQ(centre.x, 7);
        EXPECT_EQ(view.mesh.volume, 3);
        for (int i = 0; i < source->vertexCount(); ++i) {
            // Exact, since a mesh that was moved and moved back could differ in the last digit.
            EXPECT_EQ(view.data.vertices[i].x, source->vertices[i].x);
        }
    }
    MeshIntegrals broken{};
    // NaN compares false with any threshold, so a test for a small volume alone would let it
    // through.
    broken.volume = NAN;
    Vector3 centre;
    Matrix3 inertia;
    EXPECT_EQ(phys_mesh_unit_inertia(broken, centre, inertia), PHYS_MASS_DEGENERATE);
}

TEST(MeshMassProperties, ZeroAreaTrianglesAddNothing) {
    TriangleMesh cube = box_mesh({0, 0, 0}, {2, 2, 2});
    // Its two equal corners make the cross product zero, so there is no direction to normalise and
    // no area to add. A division by a component of that normal would spoil every sum, which the
    // last two checks would show.
    cube.triangle(0, 1, 1); // a sliver with two equal corners
    MeshView view(cube);
    MeshIntegrals integrals;
    phys_mesh_integrals(view.mesh, integrals);
    EXPECT_NEAR(integrals.volume, 8, 1e-5);
    EXPECT_TRUE(std::isfinite(integrals.second[0]));
}
