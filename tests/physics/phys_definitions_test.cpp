/*
 * Creates body definitions in a physics world and checks what a mass, a shape type, sizes and an
 * optional mesh file turn into: flags, inverse mass and inertia, dampings, volume, bounding radius
 * and collision core. The first tests use primitives and a caller's own shape, and follow the
 * links between definition, shape and body as they are destroyed. The MeshDefinitions tests write
 * a mesh file, load it through createDefinition, then read the resulting shape together with
 * error.log. Expected figures come from closed formulas, such as 2/5 m r² for a solid sphere, with
 * a margin of 0.05 on the bounding radius where real sizes are given.
 */
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"
#include "tests/fixtures/convex_meshes.h"
#include "tests/fixtures/mesh_file_writer.h"
#include "tests/support/WorkFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using Definitions = PhysicsTest;

// The comparison is exact: -0.0f counts as zero, while a NaN differs from 0.0f and makes the
// result false.
bool is_zero(const Matrix3& m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (m.m[r][c] != 0.0f) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST_F(Definitions, AMasslessDefinitionMakesBodiesThatNeverMove) {
    BodyDefinition* d = phys_world->createDefinition(0.0f, SHAPE_SPHERE, 1.0f, 0, 0, nullptr);
    // The whole flag word is compared, so a bit too many fails as surely as a bit too few.
    EXPECT_EQ(d->flags, 0x405u);
    EXPECT_EQ(d->inverseMass, 0.0f);
    EXPECT_TRUE(is_zero(d->bodyInverseInertia));
    // A massless definition stores zero for the inertia as well as for its inverse, so zero here
    // means immovable and not light.
    EXPECT_TRUE(is_zero(d->inertia));
    EXPECT_EQ(d->linearDamping, 0.0f);
    EXPECT_EQ(d->angularDamping, 0.0f);

    RigidBody* body = body_at(d, 0.0f, 10.0f);
    EXPECT_EQ(body->flags & RB_DYNAMIC, 0u);
    EXPECT_EQ(body->eventThreshold, 1000.0f);
    EXPECT_EQ(body->parent, nullptr);
    run_steps(body, 5);
    // Exact equality, since a body without the dynamic flag may not drift by even a rounding error
    // in five steps.
    EXPECT_EQ(body->state().position.y, 10.0f);
    phys_world->destroyBody(body);
}

TEST_F(Definitions, ShapesGetTheirRadiiDampingsAndSurfaceDefaults) {
    PhysicsWorld& w = *phys_world;
    // The count is compared with its value at the start, so definitions that already exist in the
    // world do not matter.
    int before = w.definitionCount;
    BodyDefinition* sphere = w.createDefinition(2.0f, SHAPE_SPHERE, 0.5f, 0, 0, nullptr);
    EXPECT_EQ(w.definitionCount, before + 1);
    EXPECT_EQ(sphere->flags, BD_AUTODELETE | BD_OWNSSHAPE);
    CollisionShape* s = sphere->collisionShape();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, SHAPE_SPHERE);
    EXPECT_EQ(s->radius, 0.5f);
    EXPECT_EQ(s->sweptRadius, 0.5f);
    // The bounding radius is the radius plus 0.05: 0.5 + 0.05 = 0.55. The swept radius above stays
    // at the bare 0.5.
    EXPECT_FLOAT_EQ(s->boundingRadius, 0.55f);
    EXPECT_FLOAT_EQ(s->friction, 0.6f);
    EXPECT_FLOAT_EQ(s->restitution, 0.2f);
    EXPECT_EQ(s->surfaceDrag, 0.0f);
    // Dampings scale with the mass: at 2 kg the linear one is -0.005 * 2 = -0.01 and the angular
    // one -0.01 * 2 = -0.02. They are negative because they multiply the velocity to give a force
    // against it.
    EXPECT_FLOAT_EQ(sphere->linearDamping, -0.01f);
    EXPECT_FLOAT_EQ(sphere->angularDamping, -0.02f);
    // 4/3 π r³ with r = 0.5.
    EXPECT_FLOAT_EQ(sphere->volume, 0.5235988f);
    EXPECT_FLOAT_EQ(body_at(sphere)->eventThreshold, 0.2f);

    BodyDefinition* box = w.createDefinition(1.0f, SHAPE_BOX, 1.0f, 2.0f, 3.0f, nullptr);
    // Box sizes are half extents: sqrt(1 + 4 + 9) + 0.05 = 3.791657, and the volume is 8 * 1 * 2 *
    // 3 = 48. A box has no swept radius.
    EXPECT_FLOAT_EQ(box->collisionShape()->boundingRadius, 3.791657f);
    EXPECT_EQ(box->collisionShape()->sweptRadius, 0.0f);
    EXPECT_FLOAT_EQ(box->volume, 48.0f);

    // A capsule takes its half length first and its radius second. The bounding radius covers both
    // and the margin: 0.45 + 0.05 + 0.05 = 0.55. Its volume stays 0, unlike that of the sphere and
    // the box.
    BodyDefinition* probe = w.createDefinition(0.01f, SHAPE_CAPSULE_Y, 0.45f, 0.05f, 0, nullptr);
    EXPECT_FLOAT_EQ(probe->collisionShape()->boundingRadius, 0.55f);
    EXPECT_EQ(probe->collisionShape()->halfLength, 0.45f);
    EXPECT_EQ(probe->collisionShape()->sweptRadius, 0.05f);
    EXPECT_EQ(probe->volume, 0.0f);
}

TEST_F(Definitions, MeshTypesWithoutAFileTakeSphereMassProperties) {
    BodyDefinition* hull = phys_world->createDefinition(4.0f, SHAPE_HULL, 0, 0, 0, nullptr);
    // A solid sphere of radius 1 stands in for the absent vertices: its inertia is 2/5 * 4 = 1.6,
    // and the inverse is 2.5 / 4 = 0.625. The volume of 4.1887903 is 4/3 π for the same radius.
    EXPECT_FLOAT_EQ(hull->bodyInverseInertia.m[0][0], 2.5f / 4.0f);
    EXPECT_FLOAT_EQ(hull->bodyInverseInertia.m[2][2], 2.5f / 4.0f);
    EXPECT_FLOAT_EQ(hull->volume, 4.1887903f);

    BodyDefinition* mesh = phys_world->createDefinition(4.0f, SHAPE_MESH, 0, 0, 0, nullptr);
    EXPECT_EQ(mesh->collisionShape()->boundingRadius, 1.0f);
    EXPECT_FLOAT_EQ(mesh->bodyInverseInertia.m[1][1], 2.5f / 4.0f);
    // The two types differ here: a mesh reports no volume, where the hull above reports that of
    // the unit sphere.
    EXPECT_EQ(mesh->volume, 0.0f);
    EXPECT_EQ(mesh->collisionShape()->vertices, nullptr);
    EXPECT_EQ(mesh->collisionShape()->triangles, nullptr);
}

TEST_F(Definitions, ASharedShapeOutlivesItsDefinitions) {
    PhysicsWorld& w = *phys_world;
    // A null shape yields no definition at all, so the caller has to test the result.
    EXPECT_EQ(w.createShapeDefinition(1.0f, nullptr), nullptr);

    CollisionShape shape;
    shape.type = SHAPE_SPHERE;
    shape.volume = 2.0f;
    BodyDefinition* d = w.createShapeDefinition(5.0f, &shape);
    ASSERT_NE(d, nullptr);
    // Without BD_OWNSSHAPE the definition leaves the shape to its owner, which matters here
    // because the shape is a local variable that must not be freed.
    EXPECT_EQ(d->flags, BD_AUTODELETE);
    EXPECT_EQ(d->collisionShape(), &shape);
    // The shape was given no radius, and the result is that of a sphere of radius 1: 2.5 / 5 = 0.5
    // on the diagonal. The volume, in contrast, is copied from the shape.
    EXPECT_FLOAT_EQ(d->bodyInverseInertia.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(d->bodyInverseInertia.m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(d->bodyInverseInertia.m[2][2], 0.5f);
    EXPECT_EQ(d->bodyInverseInertia.m[0][1], 0.0f);
    // Only the inverse is filled in for a shared shape; code that reads inertia gets zero although
    // the body has mass.
    EXPECT_TRUE(is_zero(d->inertia));
    EXPECT_FLOAT_EQ(d->inverseMass, 0.2f);
    EXPECT_FLOAT_EQ(d->linearDamping, -0.025f);
    EXPECT_EQ(d->volume, 2.0f);

    BodyDefinition* massless = w.createShapeDefinition(0.0f, &shape);
    EXPECT_EQ(massless->flags, BD_AUTODELETE | BD_MASSLESS);
    EXPECT_TRUE(is_zero(massless->bodyInverseInertia));
    // Both definitions refer to the one shape, and each destruction takes its reference away
    // again.
    EXPECT_EQ(shape.referrerCount(), 2);

    w.destroyDefinition(d);
    w.destroyDefinition(massless);
    EXPECT_EQ(shape.referrerCount(), 0);
    // The fields are read once more after both definitions are gone, to show that the shape was
    // neither reset nor released with them.
    EXPECT_EQ(shape.type, SHAPE_SPHERE);
    EXPECT_EQ(shape.volume, 2.0f);
}

TEST_F(Definitions, DestroyingADefinitionFreesItsShapeAndEmptiesItsLinks) {
    PhysicsWorld& w = *phys_world;
    int before = w.definitionCount;
    BodyDefinition* d = w.createDefinition(1.0f, SHAPE_BOX, 1.0f, 1.0f, 1.0f, nullptr);
    RigidBody* body = body_at(d);
    // TrackedPtr links empty themselves when their target is destroyed, so they show that both the
    // definition and the shape it owns went away, without touching freed memory.
    TrackedPtr toShape;
    toShape.moveTo(d->collisionShape());
    TrackedPtr toDefinition;
    toDefinition.moveTo(d);
    // Null is accepted and does not change the count: the later comparison with before would fail
    // if this call had lowered it too.
    w.destroyDefinition(nullptr);
    w.destroyDefinition(d);
    EXPECT_EQ(w.definitionCount, before);
    EXPECT_EQ(toShape.target(), nullptr);
    EXPECT_EQ(toDefinition.target(), nullptr);
    EXPECT_EQ(body->bodyDefinition(), nullptr);
    // A body that lost its definition is stepped no more and can still be destroyed.
    w.step(0.02f);
    EXPECT_EQ(body->state().position.y, 0.0f);
    EXPECT_EQ(w.destroyBody(body), 1);
}

namespace {

// Each definition's core, against what its type and sizes give.
struct CoreRow {
    const char* name;
    int type;
    // The meaning depends on the type: radius for a sphere, half length and radius for a capsule,
    // three half extents for a box.
    float a, b, c;
    // Vertices, edges and faces together: 1 for a point, 2 + 1 = 3 for a segment, 8 + 12 + 6 = 26
    // for a box.
    int features;
    Vector3 last; // the last vertex: the segment's far end, the box's (+, +, +) corner
};

const CoreRow core_rows[] = {
    {"sphere", SHAPE_SPHERE, 0.5f, 0, 0, 1, {0, 0, 0}},
    {"capsule x", SHAPE_CAPSULE_X, 0.75f, 0.25f, 0, 3, {0.75f, 0, 0}},
    {"capsule y", SHAPE_CAPSULE_Y, 0.45f, 0.05f, 0, 3, {0, 0.45f, 0}},
    {"capsule z", SHAPE_CAPSULE_Z, 2.0f, 1.0f, 0, 3, {0, 0, 2.0f}},
    {"box", SHAPE_BOX, 1.0f, 2.0f, 3.0f, 26, {1.0f, 2.0f, 3.0f}},
};

} // namespace

TEST_F(Definitions, PrimitiveShapesCarryTheirCores) {
    for (const CoreRow& row : core_rows) {
        SCOPED_TRACE(row.name);
        BodyDefinition* d =
            phys_world->createDefinition(1.0f, row.type, row.a, row.b, row.c, nullptr);
        const Polyhedron& core = d->collisionShape()->core;
        ASSERT_EQ(core.featureCount, row.features);
        // Stops the test before vertexCount - 1 could index in front of the array.
        ASSERT_GT(core.vertexCount, 0);
        const Vector3& last = core.vertices[core.vertexCount - 1];
        EXPECT_EQ(last.x, row.last.x);
        EXPECT_EQ(last.y, row.last.y);
        EXPECT_EQ(last.z, row.last.z);
        if (row.type != SHAPE_BOX) {
            // A point at the origin, or a segment symmetric about it.
            EXPECT_EQ(core.vertices[0].x, -row.last.x);
            EXPECT_EQ(core.vertices[0].y, -row.last.y);
            EXPECT_EQ(core.vertices[0].z, -row.last.z);
        }
        phys_world->destroyDefinition(d);
    }
    // SHAPE_NONE gets a shape object too, but its core is empty whatever sizes are passed.
    BodyDefinition* none = phys_world->createDefinition(1.0f, SHAPE_NONE, 1, 1, 1, nullptr);
    EXPECT_EQ(none->collisionShape()->core.featureCount, 0);
}

namespace {

// Definitions read from mesh files in a folder of the test's own, which its
// death-test children share.
class MeshDefinitions : public PhysicsTest {
protected:
    MeshDefinitions()
        : folder(std::string("MeshDefinitions.") +
                 testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // Writes mesh as a one-section mesh file.
    static void save(const TriangleMesh& mesh, const char* name) {
        // Version 3 of the format. The writer takes metres, as the reader returns them.
        MeshFileWriter writer(3);
        MeshFileSection section;
        section.positions = mesh.vertices;
        for (const MeshTriangle& face : mesh.faces) {
            section.indices.insert(section.indices.end(),
                                   {face.corners[0], face.corners[1], face.corners[2]});
        }
        writer.section(section);
        writer.end();
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves just this
        // helper; the calling test runs on and fails when it loads the file.
        ASSERT_TRUE(writer.save(name));
    }

    static std::string error_log() {
        // Binary mode keeps the \r\n line ends that the tests compare. If the file does not exist
        // nothing is copied and the result is "", the same as for an empty log.
        std::ifstream in("error.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    WorkFolder folder;
};

// A tolerance of 0 turns this into an exact comparison, used where vertices or offsets must be
// untouched.
void expect_near(const Vector3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// With d = 0 and tolerance 0 this demands a zero matrix.
void expect_diagonal(const Matrix3& m, float d, float tolerance) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(m.m[r][c], r == c ? d : 0.0f, tolerance) << r << "," << c;
        }
    }
}

} // namespace

TEST_F(MeshDefinitions, AHullIsRecentredOnItsCentreOfMassWithItsCore) {
    std::filesystem::create_directories("Meshes");
    save(box_mesh({0, 0, 0}, {2, 2, 2}), "Meshes/Cube.msh");
    // The path differs from the saved one in letter case and separator and must still find the
    // file.
    BodyDefinition* d = phys_world->createDefinition(2.0f, SHAPE_HULL, 0, 0, 0, "meshes\\CUBE.msh");
    CollisionShape* s = d->collisionShape();
    EXPECT_EQ(error_log(), "");
    ASSERT_EQ(s->vertexCount, 8);
    EXPECT_EQ(s->triangleCount, 12);
    // A hull core is made of triangles, so the cube counts 8 vertices + 18 edges + 12 faces = 38,
    // where the box primitive with its 6 whole faces has 26.
    EXPECT_EQ(s->core.featureCount, 38);
    EXPECT_EQ(s->core.vertices, s->vertices); // the core walks the shape's own vertices
    EXPECT_EQ(s->core.features[0].type, POLY_FACE);
    // The offset keeps the old centre of mass, (1, 1, 1), which was subtracted from the vertices.
    expect_near(s->coreOffset, 1, 1, 1);
    for (int i = 0; i < s->vertexCount; ++i) {
        // Each of the low three bits of the index picks the sign on one axis; vertex 5 (binary
        // 101) lies at (1, -1, 1).
        expect_near(s->vertices[i], (i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
    }
    EXPECT_NEAR(s->volume, 8.0f, 1e-5);
    EXPECT_NEAR(d->volume, 8.0f, 1e-5);
    EXPECT_FLOAT_EQ(d->inverseMass, 0.5f);
    // A cube of side 2 and mass 2 has inertia 2 * (4 + 4) / 12 = 4/3, and the inverse is 0.75.
    expect_diagonal(d->bodyInverseInertia, 0.75f, 1e-5f);
    expect_diagonal(d->inertia, 4.0f / 3.0f, 1e-4f);
    // Measured after re-centring: sqrt(3) + 0.05. From the old origin it would be sqrt(12) + 0.05,
    // as in the mesh test below.
    EXPECT_NEAR(s->boundingRadius, 1.782051f, 1e-5);
    EXPECT_EQ(s->sweptRadius, 0.0f);
    EXPECT_FLOAT_EQ(s->friction, 0.6f);

    // Without mass the hull is still re-centred and measured, and cannot turn.
    BodyDefinition* fixed =
        phys_world->createDefinition(0.0f, SHAPE_HULL, 0, 0, 0, "Meshes/Cube.msh");
    EXPECT_NEAR(fixed->volume, 8.0f, 1e-5);
    expect_near(fixed->collisionShape()->coreOffset, 1, 1, 1);
    expect_diagonal(fixed->bodyInverseInertia, 0.0f, 0.0f);
    expect_diagonal(fixed->inertia, 0.0f, 0.0f);
}

TEST_F(MeshDefinitions, AMeshKeepsItsVerticesAndTakesTheSphereOfItsRadius) {
    save(box_mesh({0, 0, 0}, {2, 2, 2}), "cube.msh");
    BodyDefinition* d = phys_world->createDefinition(2.0f, SHAPE_MESH, 0, 0, 0, "cube.msh");
    CollisionShape* s = d->collisionShape();
    ASSERT_EQ(s->vertexCount, 8);
    ASSERT_NE(s->meshExtra, nullptr); // texture coordinates per triangle
    // The far corner is still at (2, 2, 2), so a mesh turns about the origin of its file and not
    // about its centre of mass.
    expect_near(s->vertices[7], 2, 2, 2);
    EXPECT_EQ(s->core.featureCount, 0);
    // sqrt(12) + 0.05, the distance from the origin to the far corner plus the margin. The inverse
    // inertia is that of a solid sphere with this radius, 2.5 / (m r²).
    float r = 3.514102f;
    EXPECT_NEAR(s->boundingRadius, r, 1e-5);
    expect_diagonal(d->bodyInverseInertia, 2.5f / (2.0f * r * r), 1e-6f);
    EXPECT_EQ(s->volume, 0.0f);
    EXPECT_EQ(d->volume, 0.0f);
    expect_near(s->coreOffset, 0, 0, 0, 0);
}

TEST_F(MeshDefinitions, AHullThatDoesNotCloseUpIsLoggedAndStillWorks) {
    save(seam_box_mesh({0, 0, 0}, {2, 2, 2}), "seam.msh");
    BodyDefinition* d = phys_world->createDefinition(2.0f, SHAPE_HULL, 0, 0, 0, "seam.msh");
    ASSERT_NE(d, nullptr);
    // The full log is compared, so the hull must be reported exactly once. The failure is not
    // fatal and the definition is still returned.
    EXPECT_EQ(error_log(), "Illegal shape (4): seam.msh\r\n");
    CollisionShape* s = d->collisionShape();
    EXPECT_GT(s->core.featureCount, 0); // what was built stays
    // A core that could not be completed must not have run past the room reserved for it.
    EXPECT_LE(s->core.featureCount, s->core.featureCapacity);
    EXPECT_NEAR(d->volume, 8.0f, 1e-5); // the surface itself is closed
    expect_diagonal(d->bodyInverseInertia, 0.75f, 1e-5f);

    RigidBody* body = body_at(d, 0, 10, 0);
    phys_world->gravity.set(0, -10, 0);
    std::vector<StepRecord> records = run_steps(body, 3);
    EXPECT_LT(records.back().position.y, 10.0f);
    // Stepping with an incomplete core must not bring NaN or infinity into the state.
    EXPECT_TRUE(is_finite(body->state()));
}

TEST_F(MeshDefinitions, FlatHullsKeepTheirVerticesAndTakeTheSphereOfTheirRadius) {
    save(flat_quad_mesh(), "quad.msh");                    // (1, 1, 0) is vertex 2
    save(box_mesh({0, 0, 0}, {1, 1, 0}), "collapsed.msh"); // and vertex 3 here
    for (const char* name : {"quad.msh", "collapsed.msh"}) {
        SCOPED_TRACE(name);
        BodyDefinition* d = phys_world->createDefinition(2.0f, SHAPE_HULL, 0, 0, 0, name);
        CollisionShape* s = d->collisionShape();
        // The farthest vertex is (1, 1, 0), at sqrt(2) from the origin. With no volume there is no
        // centre of mass to divide out, so the sphere formula of the mesh type is used.
        float r = std::sqrt(2.0f) + 0.05f;
        EXPECT_NEAR(s->boundingRadius, r, 1e-5);
        // The vertex count tells the two files apart: 4 for the quad, 8 for the collapsed box.
        const Vector3& corner = s->vertices[s->vertexCount == 4 ? 2 : 3];
        expect_near(corner, 1, 1, 0, 0); // not moved
        expect_diagonal(d->bodyInverseInertia, 2.5f / (2.0f * r * r), 1e-6f);
        EXPECT_TRUE(is_finite(d->inertia));
        EXPECT_EQ(d->volume, 0.0f);
        expect_near(s->coreOffset, 0, 0, 0, 0);
    }
    // Both cores build: the quad as 4 + 5 + 2, the box closes up by index.
    EXPECT_EQ(error_log(), "");
}

TEST_F(MeshDefinitions, MissingOrInvalidMeshFilesAreFatal) {
    // A file that is ended without a section is readable but holds no geometry, so it counts as
    // invalid and not as missing.
    MeshFileWriter empty(3);
    empty.end();
    ASSERT_TRUE(empty.save("empty.msh"));
    for (int type : {SHAPE_HULL, SHAPE_MESH}) {
        SCOPED_TRACE(type);
        // The call runs in a child process, which exits with 255; this process and its world carry
        // on. The child leaves its log on disk, where the next line reads it.
        EXPECT_EXIT(phys_world->createDefinition(1.0f, type, 0, 0, 0, "gone.msh"),
                    testing::ExitedWithCode(255), "Fatal! Missing mesh file:");
        EXPECT_EQ(error_log(), "Fatal! Missing mesh file:\r\n gone.msh\r\n");
        EXPECT_EXIT(phys_world->createDefinition(1.0f, type, 0, 0, 0, "empty.msh"),
                    testing::ExitedWithCode(255), "Fatal! Invalid mesh file:");
        // The log holds just this message, so the one about the missing file must have been
        // replaced and not appended to.
        EXPECT_EQ(error_log(), "Fatal! Invalid mesh file:\r\n empty.msh\r\n");
    }
}
