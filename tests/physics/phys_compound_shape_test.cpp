/*
 * Checks how the shape of a compound root is rebuilt from its attached children. The tests build a
 * root, attach children placed in world coordinates, run updateCompoundMass or call
 * phys_build_compound_shape directly, and read the result from the collision shape of the root's
 * definition. A box root turns into a hull with a box core of eight corners, while a sphere or
 * shapeless root turns into a sphere around a point core. The expected sizes add a margin of 0.01
 * to the children's extents, except for a child that has children of its own.
 */
#include "physics/phys_compound_shape.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"
#include "platform/sys_memory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using CompoundShapes = PhysicsTest;

const float HALF_PI = 1.5707964f;

// One child: shape type and sizes (a mesh gets the three vertices (+-0.3, 0, 0)
// and (0, 0.3, 0)), position, turn about y, mass and whether it is an effect.
struct ChildSpec {
    int type;
    // The meaning depends on type: a sphere takes a as its radius, a capsule takes a as half its
    // segment and b as its radius, and a box takes all three as half extents. For the capsule rows
    // this gives 0.5 + 0.2 + 0.01 = 0.71 along the segment.
    float a, b, c;
    // In world coordinates, not relative to the parent; for a root at the origin the two agree.
    Vector3 position;
    float yaw;
    float mass;
    bool effect;
};

// Hangs a new child on root, which may itself be an attached body, as in the nested tests. The
// effect flag is set after the attachment, so the caller has to recompute the compound afterwards
// for the flag to count.
RigidBody* make_child(RigidBody* root, const ChildSpec& spec) {
    BodyDefinition* d =
        phys_world->createDefinition(spec.mass, spec.type, spec.a, spec.b, spec.c, nullptr);
    if (spec.type == SHAPE_MESH) {
        CollisionShape* shape = d->collisionShape();
        // The array is handed to the shape: this helper neither frees it nor keeps a pointer to
        // it.
        Vector3* vertices = static_cast<Vector3*>(sys_alloc(3 * int(sizeof(Vector3))));
        vertices[0] = Vector3{0.3f, 0, 0};
        vertices[1] = Vector3{-0.3f, 0, 0};
        vertices[2] = Vector3{0, 0.3f, 0};
        shape->vertices = vertices;
        shape->vertexCount = 3;
    }
    Matrix3 turn;
    turn.setFromAxisAngle(0, 1, 0, spec.yaw);
    RigidBody* child = phys_world->createAttachedBody(root, d, spec.position, &turn);
    if (spec.effect) {
        child->flags |= RB_EFFECT;
    }
    return child;
}

// One root, its children and the shape expected after the rebuild. The first count entries of
// children are used; entries a row leaves out are zeroed by aggregate initialization.
struct BoxCase {
    const char* name;
    float rootMass;
    unsigned rootFlags;
    ChildSpec children[3];
    int count;
    // Reach per axis from the origin the root has after the rebuild, margin included.
    Vector3 halfExtents;
    float boundingRadius;
    // The negated shift of the origin: a root that moves from x = 0 to x = 2 expects -2 here.
    Vector3 coreOffset;
    Vector3 rootPosition;
};

// Equal masses at mirrored positions keep the common centre of mass at the root's origin.
const ChildSpec ball_left = {SHAPE_SPHERE, 0.5f, 0, 0, {-1, 0, 0}, 0, 1, false};
const ChildSpec ball_right = {SHAPE_SPHERE, 0.5f, 0, 0, {1, 0, 0}, 0, 1, false};

// In the first row the ball at x = 1 reaches 1 + 0.5 + 0.01 = 1.51 along x and 0.51 along y and z,
// and the bounding radius is sqrt(1.51^2 + 0.51^2 + 0.51^2) = 1.673410. The root's own mass and
// its 0.1 box do not enter: a root of mass 1 with one ball of mass 1 at x = 2 gets its centre at
// 2, not at 1.
const BoxCase box_cases[] = {
    {"spheres", 1, 0, {ball_left, ball_right}, 2, {1.51f, 0.51f, 0.51f}, 1.673410f, {}, {}},
    // An effect child is left out (massless, so the centre stays).
    {"effect left out",
     1,
     0,
     {ball_left, ball_right, {SHAPE_SPHERE, 0.5f, 0, 0, {0, 5, 0}, 0, 0, true}},
     3,
     {1.51f, 0.51f, 0.51f},
     1.673410f,
     {},
     {}},
    // Both segment ends, widened by radius + 0.01.
    {"capsules",
     1,
     0,
     {{SHAPE_CAPSULE_X, 0.5f, 0.2f, 0, {0, 1, 0}, 0, 1, false},
      {SHAPE_CAPSULE_X, 0.5f, 0.2f, 0, {0, -1, 0}, 0, 1, false}},
     2,
     {0.71f, 1.21f, 0.21f},
     1.418556f,
     {},
     {}},
    // Turned a quarter about y, a z capsule lies along x.
    {"turned capsules",
     1,
     0,
     {{SHAPE_CAPSULE_Z, 0.5f, 0.2f, 0, {0, 1, 0}, HALF_PI, 1, false},
      {SHAPE_CAPSULE_Z, 0.5f, 0.2f, 0, {0, -1, 0}, HALF_PI, 1, false}},
     2,
     {0.71f, 1.21f, 0.21f},
     1.418556f,
     {},
     {}},
    {"boxes",
     1,
     0,
     {{SHAPE_BOX, 0.2f, 0.3f, 0.4f, {1, 0, 0}, 0, 1, false},
      {SHAPE_BOX, 0.2f, 0.3f, 0.4f, {-1, 0, 0}, 0, 1, false}},
     2,
     {1.21f, 0.31f, 0.41f},
     1.314648f,
     {},
     {}},
    {"meshes",
     1,
     0,
     {{SHAPE_MESH, 0, 0, 0, {1, 0, 0}, 0, 1, false},
      {SHAPE_MESH, 0, 0, 0, {-1, 0, 0}, 0, 1, false}},
     2,
     {1.31f, 0.31f, 0.01f},
     1.346217f,
     {},
     {}},
    // Off the origin: the box is taken about the centre of mass, the
    // bounding radius about the former origin.
    {"one ball off centre",
     1,
     0,
     {{SHAPE_SPHERE, 0.5f, 0, 0, {2, 0, 0}, 0, 1, false}},
     1,
     {0.51f, 0.51f, 0.51f},
     2.611570f,
     {-2, 0, 0},
     {2, 0, 0}},
    // A massless compound centres on its box.
    {"massless",
     1,
     0,
     {{SHAPE_SPHERE, 0.5f, 0, 0, {2, 0, 0}, 0, 0, false}},
     1,
     {0.51f, 0.51f, 0.51f},
     2.611570f,
     {-2, 0, 0},
     {2, 0, 0}},
    // A body that keeps its own mass keeps its origin, massless or not.
    {"massless from shape",
     0,
     RB_MASSFROMSHAPE,
     {{SHAPE_SPHERE, 0.5f, 0, 0, {2, 0, 0}, 0, 0, false}},
     1,
     {2.51f, 0.51f, 0.51f},
     2.611570f,
     {},
     {}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BoxCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const BoxCase& row, std::ostream* out) {
    *out << row.name;
}

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second testing::Test base.
class CompoundBoxes : public PhysicsTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CompoundBoxes, BoundTheChildrensPoints) {
    const BoxCase& row = GetParam();
    BodyDefinition* d =
        phys_world->createDefinition(row.rootMass, SHAPE_BOX, 0.1f, 0.1f, 0.1f, nullptr);
    RigidBody* root = body_at(d);
    root->flags |= row.rootFlags;
    for (int i = 0; i < row.count; ++i) {
        make_child(root, row.children[i]);
    }
    // Runs once, after the last child is attached and flagged, and writes its result into the
    // shape of the root's own definition.
    phys_world->updateCompoundMass(root);
    const CollisionShape& shape = *d->collisionShape();
    EXPECT_EQ(shape.type, SHAPE_HULL);
    expect_vector_near(shape.halfExtents, row.halfExtents.x, row.halfExtents.y, row.halfExtents.z);
    EXPECT_NEAR(shape.boundingRadius, row.boundingRadius, 1e-5f);
    expect_vector_near(shape.coreOffset, row.coreOffset.x, row.coreOffset.y, row.coreOffset.z);
    // Zero for a box core, whereas a spherical compound carries its full radius here.
    EXPECT_EQ(shape.sweptRadius, 0.0f);
    expect_vector_near(shape.boxHalfExtents, 0, 0, 0, 0.0f);
    // The core is the box itself, about the new origin: its largest corner
    // values per axis are the half extents.
    ASSERT_EQ(shape.core.vertexCount, 8);
    // 8 corners, 12 edges and 6 faces make 26 features.
    EXPECT_EQ(shape.core.featureCount, 26);
    Vector3 largest = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const Vector3& v = shape.core.vertices[i];
        // Taking the largest absolute value per axis keeps the check independent of the order of
        // the corners.
        largest.set(std::fmax(largest.x, std::fabs(v.x)), std::fmax(largest.y, std::fabs(v.y)),
                    std::fmax(largest.z, std::fabs(v.z)));
    }
    expect_vector_near(largest, row.halfExtents.x, row.halfExtents.y, row.halfExtents.z);
    // The root itself moves to the new centre, so its position and coreOffset cancel out: 2 + (-2)
    // = 0 in the off-centre row.
    expect_vector_near(root->state().position, row.rootPosition.x, row.rootPosition.y,
                       row.rootPosition.z);
    if (row.rootMass == 0.0f) {
        phys_world->destroyBody(root);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CompoundBoxes, ::testing::ValuesIn(box_cases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // GoogleTest wants letters, digits and underscores in these
                                 // names, so "effect left out" becomes effect_left_out. A row name
                                 // with other punctuation would need more than this replacement,
                                 // and two rows must not share a name.
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

} // namespace

TEST_F(CompoundShapes, ASphereOrShapelessRootBecomesTheChildrensSphere) {
    // Both types have to give the same sphere, in which the root's own size of 0.25 does not show.
    for (int type : {SHAPE_NONE, SHAPE_SPHERE}) {
        BodyDefinition* d = phys_world->createDefinition(1, type, 0.25f, 0, 0, nullptr);
        RigidBody* root = body_at(d);
        make_child(root, ball_left);
        make_child(root, ball_right);
        // Far out, but an effect: left out.
        make_child(root, {SHAPE_SPHERE, 0.5f, 0, 0, {0, 9, 0}, 0, 0, true});
        phys_world->updateCompoundMass(root);
        const CollisionShape& shape = *d->collisionShape();
        EXPECT_EQ(shape.type, SHAPE_SPHERE) << type;
        // 1 + 0.55 + 0.01
        EXPECT_NEAR(shape.radius, 1.56f, 1e-6f) << type;
        EXPECT_NEAR(shape.boundingRadius, 1.56f, 1e-6f) << type;
        EXPECT_NEAR(shape.sweptRadius, 1.56f, 1e-6f) << type;
        expect_vector_near(shape.coreOffset, 0, 0, 0);
        // The core shrinks to a single point at the centre, so the whole extent lies in the
        // radius.
        ASSERT_EQ(shape.core.vertexCount, 1);
        EXPECT_EQ(shape.core.featureCount, 1);
        expect_vector_near(shape.core.vertices[0], 0, 0, 0, 0.0f);
        phys_world->destroyBody(root);
    }
}

TEST_F(CompoundShapes, AChildWithChildrenOfItsOwnGetsNoMargin) {
    BodyDefinition* d = phys_world->createDefinition(1, SHAPE_SPHERE, 0.25f, 0, 0, nullptr);
    RigidBody* root = body_at(d);
    RigidBody* middle = make_child(root, ball_right);
    // Placed exactly where middle is and with the same radius, so the result turns on middle
    // having a child, not on where that child lies.
    make_child(middle, {SHAPE_SPHERE, 0.5f, 0, 0, {1, 0, 0}, 0, 0, false});
    phys_world->updateCompoundMass(root);
    // The middle child keeps its own sphere (0.5 + 0.05): 1 + 0.55.
    EXPECT_NEAR(d->collisionShape()->boundingRadius, 1.55f, 1e-6f);
}

TEST_F(CompoundShapes, OtherTypesAndBodiesWithoutAShapeAreLeftAlone) {
    BodyDefinition* d = phys_world->createDefinition(1, SHAPE_CAPSULE_Y, 0.5f, 0.25f, 0, nullptr);
    RigidBody* root = body_at(d);
    make_child(root, ball_right);
    Vector3 centre = {0, 0, 0};
    // Called directly, so the builder alone could have changed the shape. A capsule root is not
    // rebuilt: 0.5 + 0.25 + 0.05 = 0.8 is the bounding radius it already had.
    phys_build_compound_shape(*root, centre);
    EXPECT_EQ(d->collisionShape()->type, SHAPE_CAPSULE_Y);
    EXPECT_NEAR(d->collisionShape()->boundingRadius, 0.8f, 1e-6f);
    // Saved first, because release leaves the definition without a shape. The builder must then
    // return with centre untouched, and the shape is handed back at the end.
    CollisionShape* own = d->collisionShape();
    d->shape.release();
    phys_build_compound_shape(*root, centre);
    expect_vector_near(centre, 0, 0, 0, 0.0f);
    d->shape.moveTo(own);
}

TEST_F(CompoundShapes, ABoxRootOverTwoSpheresGetsABoxCore) {
    BodyDefinition* d = phys_world->createDefinition(1, SHAPE_BOX, 0.1f, 0.1f, 0.1f, nullptr);
    RigidBody* root = body_at(d, 4, 5, 6);
    Matrix3 yaw;
    // A turn does not change the bounds of a sphere, so this yaw must leave no trace in the box.
    yaw.setFromAxisAngle(0, 1, 0, 0.3f);
    for (float x : {-1.0f, 1.0f}) {
        Vector3 at = {x, 0, 0};
        Vector3 world;
        // Attached bodies are placed in the world and this root stands at (4, 5, 6), so the local
        // offsets are converted first. The corners below are relative to the root again.
        root->localToWorld(&at, world);
        phys_world->createAttachedBody(root, sphere_definition(1.0f), world, &yaw);
    }
    phys_world->updateCompoundMass(root);
    const CollisionShape& shape = *d->collisionShape();
    EXPECT_EQ(shape.type, SHAPE_HULL);
    EXPECT_EQ(shape.core.featureCount, 26);
    ASSERT_EQ(shape.core.vertexCount, 8);
    // Corner i takes the maximum on x for bit 0, on y for bit 1, on z for bit 2.
    expect_vector_near(shape.core.vertices[0], -1.51f, -0.51f, -0.51f);
    expect_vector_near(shape.core.vertices[7], 1.51f, 0.51f, 0.51f);
    expect_vector_near(shape.halfExtents, 1.51f, 0.51f, 0.51f);
    EXPECT_NEAR(shape.boundingRadius, 1.673410f, 1e-5f);
    EXPECT_EQ(shape.sweptRadius, 0.0f);
}

TEST_F(CompoundShapes, ANestedCompoundCountsWithItsCoreAndNoMargin) {
    BodyDefinition* d = phys_world->createDefinition(1, SHAPE_BOX, 0.1f, 0.1f, 0.1f, nullptr);
    RigidBody* root = body_at(d);
    BodyDefinition* inner = phys_world->createDefinition(1, SHAPE_BOX, 0.1f, 0.1f, 0.1f, nullptr);
    // A child of root and a compound of its own. Its balls weigh 1 + 1 = 2, which replaces its own
    // mass of 1 and balances the lower ball of mass 2.
    RigidBody* middle = phys_world->createAttachedBody(root, inner, Vector3{0, 3, 0}, nullptr);
    make_child(middle, {SHAPE_SPHERE, 0.5f, 0, 0, {1, 3, 0}, 0, 1, false});
    make_child(middle, {SHAPE_SPHERE, 0.5f, 0, 0, {-1, 3, 0}, 0, 1, false});
    // The inner compound's core spans (+-1.51, 3 +- 0.51, +-0.51) in the
    // world; the root's own sphere child adds (0, -3, 0) +- 0.51.
    make_child(root, {SHAPE_SPHERE, 0.5f, 0, 0, {0, -3, 0}, 0, 2, false});
    // Recomputing the inner compound goes on up to the root.
    phys_world->updateCompoundMass(middle);
    // The reach along y is 3 + 0.51 = 3.51. The 0.51 already holds the inner compound's margin; a
    // second one would give 3.52.
    const CollisionShape& shape = *d->collisionShape();
    ASSERT_EQ(shape.core.vertexCount, 8);
    // Masses 2 at y = 3 and 2 at y = -3: the centre stays at the origin.
    expect_vector_near(shape.core.vertices[0], -1.51f, -3.51f, -0.51f);
    expect_vector_near(shape.core.vertices[7], 1.51f, 3.51f, 0.51f);
    EXPECT_EQ(inner->collisionShape()->type, SHAPE_HULL);
}
