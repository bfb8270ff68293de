#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <gtest/gtest.h>

namespace {

using Definitions = PhysicsTest;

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
    EXPECT_EQ(d->flags, 0x405u);
    EXPECT_EQ(d->inverseMass, 0.0f);
    EXPECT_TRUE(is_zero(d->bodyInverseInertia));
    EXPECT_TRUE(is_zero(d->inertia));
    EXPECT_EQ(d->linearDamping, 0.0f);
    EXPECT_EQ(d->angularDamping, 0.0f);

    RigidBody* body = body_at(d, 0.0f, 10.0f);
    EXPECT_EQ(body->flags & RB_DYNAMIC, 0u);
    EXPECT_EQ(body->eventThreshold, 1000.0f);
    EXPECT_EQ(body->parent, nullptr);
    run_steps(body, 5);
    EXPECT_EQ(body->state().position.y, 10.0f);
    phys_world->destroyBody(body);
}

TEST_F(Definitions, ShapesGetTheirRadiiDampingsAndSurfaceDefaults) {
    PhysicsWorld& w = *phys_world;
    int before = w.definitionCount;
    BodyDefinition* sphere = w.createDefinition(2.0f, SHAPE_SPHERE, 0.5f, 0, 0, nullptr);
    EXPECT_EQ(w.definitionCount, before + 1);
    EXPECT_EQ(sphere->flags, BD_AUTODELETE | BD_OWNSSHAPE);
    CollisionShape* s = sphere->collisionShape();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, SHAPE_SPHERE);
    EXPECT_EQ(s->radius, 0.5f);
    EXPECT_EQ(s->sweptRadius, 0.5f);
    EXPECT_FLOAT_EQ(s->boundingRadius, 0.55f);
    EXPECT_FLOAT_EQ(s->friction, 0.6f);
    EXPECT_FLOAT_EQ(s->restitution, 0.2f);
    EXPECT_EQ(s->surfaceDrag, 0.0f);
    EXPECT_FLOAT_EQ(sphere->linearDamping, -0.01f);
    EXPECT_FLOAT_EQ(sphere->angularDamping, -0.02f);
    EXPECT_FLOAT_EQ(sphere->volume, 0.5235988f);
    EXPECT_FLOAT_EQ(body_at(sphere)->eventThreshold, 0.2f);

    BodyDefinition* box = w.createDefinition(1.0f, SHAPE_BOX, 1.0f, 2.0f, 3.0f, nullptr);
    EXPECT_FLOAT_EQ(box->collisionShape()->boundingRadius, 3.791657f);
    EXPECT_EQ(box->collisionShape()->sweptRadius, 0.0f);
    EXPECT_FLOAT_EQ(box->volume, 48.0f);

    BodyDefinition* probe = w.createDefinition(0.01f, SHAPE_CAPSULE_Y, 0.45f, 0.05f, 0, nullptr);
    EXPECT_FLOAT_EQ(probe->collisionShape()->boundingRadius, 0.55f);
    EXPECT_EQ(probe->collisionShape()->halfLength, 0.45f);
    EXPECT_EQ(probe->collisionShape()->sweptRadius, 0.05f);
    EXPECT_EQ(probe->volume, 0.0f);
}

TEST_F(Definitions, MeshTypesWithoutAFileTakeSphereMassProperties) {
    BodyDefinition* hull = phys_world->createDefinition(4.0f, SHAPE_HULL, 0, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(hull->bodyInverseInertia.m[0][0], 2.5f / 4.0f);
    EXPECT_FLOAT_EQ(hull->bodyInverseInertia.m[2][2], 2.5f / 4.0f);
    EXPECT_FLOAT_EQ(hull->volume, 4.1887903f);

    BodyDefinition* mesh = phys_world->createDefinition(4.0f, SHAPE_MESH, 0, 0, 0, nullptr);
    EXPECT_EQ(mesh->collisionShape()->boundingRadius, 1.0f);
    EXPECT_FLOAT_EQ(mesh->bodyInverseInertia.m[1][1], 2.5f / 4.0f);
    EXPECT_EQ(mesh->volume, 0.0f);
    EXPECT_EQ(mesh->collisionShape()->vertices, nullptr);
    EXPECT_EQ(mesh->collisionShape()->triangles, nullptr);
}

TEST_F(Definitions, ASharedShapeOutlivesItsDefinitions) {
    PhysicsWorld& w = *phys_world;
    EXPECT_EQ(w.createShapeDefinition(1.0f, nullptr), nullptr);

    CollisionShape shape;
    shape.type = SHAPE_SPHERE;
    shape.volume = 2.0f;
    BodyDefinition* d = w.createShapeDefinition(5.0f, &shape);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags, BD_AUTODELETE);
    EXPECT_EQ(d->collisionShape(), &shape);
    EXPECT_FLOAT_EQ(d->bodyInverseInertia.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(d->bodyInverseInertia.m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(d->bodyInverseInertia.m[2][2], 0.5f);
    EXPECT_EQ(d->bodyInverseInertia.m[0][1], 0.0f);
    EXPECT_TRUE(is_zero(d->inertia));
    EXPECT_FLOAT_EQ(d->inverseMass, 0.2f);
    EXPECT_FLOAT_EQ(d->linearDamping, -0.025f);
    EXPECT_EQ(d->volume, 2.0f);

    BodyDefinition* massless = w.createShapeDefinition(0.0f, &shape);
    EXPECT_EQ(massless->flags, BD_AUTODELETE | BD_MASSLESS);
    EXPECT_TRUE(is_zero(massless->bodyInverseInertia));
    EXPECT_EQ(shape.referrerCount(), 2);

    w.destroyDefinition(d);
    w.destroyDefinition(massless);
    EXPECT_EQ(shape.referrerCount(), 0);
    EXPECT_EQ(shape.type, SHAPE_SPHERE);
    EXPECT_EQ(shape.volume, 2.0f);
}

TEST_F(Definitions, DestroyingADefinitionFreesItsShapeAndEmptiesItsLinks) {
    PhysicsWorld& w = *phys_world;
    int before = w.definitionCount;
    BodyDefinition* d = w.createDefinition(1.0f, SHAPE_BOX, 1.0f, 1.0f, 1.0f, nullptr);
    RigidBody* body = body_at(d);
    TrackedPtr toShape;
    toShape.moveTo(d->collisionShape());
    TrackedPtr toDefinition;
    toDefinition.moveTo(d);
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
