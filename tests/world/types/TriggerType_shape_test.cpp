// The trigger's sensor geometry: its definition by shape word and the new
// radius of a move.
#include "physics/RigidBody.h"
#include "resources/InstanceResource.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/types/TriggerType.h"

namespace {

using TriggerShape = WorldTypesTest;

// A shape word from a trigger's text and the collision shape type it must select.
struct TriggerShapeRow {
    const char* shape;
    int shapeType;
};

TEST_F(TriggerShape, EachShapeWordGivesAMasslessSensorThatSkipsTriangles) {
    // No word means a sphere, "Box" matches despite its capital, and a mesh path gives a hull.
    static const TriggerShapeRow rows[] = {
        {"", SHAPE_SPHERE},       {"sphere", SHAPE_SPHERE},         {"Box", SHAPE_BOX},
        {"rod", SHAPE_CAPSULE_Z}, {"Meshes\\hull.msh", SHAPE_HULL},
    };
    for (const TriggerShapeRow& row : rows) {
        SCOPED_TRACE(row.shape);
        // The three sizes mean different things to each shape: a sphere takes the first as its
        // radius, 10, and a box takes them as half extents, so its z is 3.
        BodyDefinition* definition = world_trigger_definition(row.shape, 10.0f, 2.0f, 3.0f);
        ASSERT_NE(definition, nullptr);
        CollisionShape* shape = definition->collisionShape();
        EXPECT_EQ(shape->type, row.shapeType);
        // The mass is zero through inverseMass alone, with the BD_MASSLESS flag left clear.
        // BD_AUTODELETE is clear too, so the definition lasts until someone destroys it, as the
        // end of this loop does.
        EXPECT_EQ(definition->inverseMass, 0.0f);
        EXPECT_EQ(definition->flags & (BD_MASSLESS | BD_AUTODELETE), 0u);
        EXPECT_NE(definition->flags & BD_NOTRIANGLES, 0u);
        if (row.shapeType == SHAPE_SPHERE) {
            EXPECT_EQ(shape->radius, 10.0f);
        }
        if (row.shapeType == SHAPE_BOX) {
            EXPECT_EQ(shape->boxHalfExtents.z, 3.0f);
        }
        phys_world->destroyDefinition(definition);
    }
}

TEST_F(TriggerShape, OnlyASphereTakesANewPositiveRadius) {
    struct Row {
        const char* shape;
        float r;
        float radius;   // the sphere's afterwards (boxes: their half extent)
        float bounding; // the shape's bounding radius afterwards
    };
    // The bounding radius is the radius plus 0.05, so 4 gives 4.05. Zero and negative radii are
    // ignored and the sphere keeps its 10. The -1 in the box row is a filler: boxes are compared
    // with the bounding radius they had before the call.
    static const Row rows[] = {
        {"", 4.0f, 4.0f, 4.05f},
        {"", 0.0f, 10.0f, 10.05f},
        {"", -1.0f, 10.0f, 10.05f},
        {"box", 4.0f, 10.0f, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.shape << " " << row.r);
        BodyDefinition* sensor = world_trigger_definition(row.shape, 10.0f, 10.0f, 10.0f);
        CollisionShape* shape = sensor->collisionShape();
        // Noted before the resize, because a box must come out of it with the same bounding
        // radius.
        float boxBounding = shape->boundingRadius;
        RigidBody* body = phys_world->createBody(sensor, Vector3{1, 2, 3}, nullptr);
        ResourceRef parent;
        parent.bind(owner);
        ResourceRef physics;
        // The resize gets both the body and its resource instance: the shape is reached through
        // the body, while the bound checked below belongs to the instance.
        physics.bind(res_create_physics_instance(parent, 0, body, nullptr));
        world_trigger_resize(body, physics, row.r);
        const Bound& bound = static_cast<InstanceResource*>(physics.getResource())->bound;
        if (shape->type == SHAPE_SPHERE) {
            EXPECT_EQ(shape->radius, row.radius);
            EXPECT_EQ(shape->sweptRadius, row.radius);
            EXPECT_FLOAT_EQ(shape->boundingRadius, row.bounding);
            // The bound is checked only where a new radius was taken. Its centre is the body's own
            // place, so y is the 2 of the position 1,2,3.
            if (row.r > 0.0f) {
                EXPECT_EQ(bound.mode, BOUND_SPHERE);
                EXPECT_FLOAT_EQ(bound.extent.x, row.bounding);
                EXPECT_EQ(bound.center.y, 2.0f);
            }
        } else {
            EXPECT_EQ(shape->boxHalfExtents.x, row.radius);
            EXPECT_EQ(shape->boundingRadius, boxBounding);
        }
        // The body goes first, since it still refers to the definition it was made from.
        phys_world->destroyBody(body);
        phys_world->destroyDefinition(sensor);
    }
}

} // namespace
