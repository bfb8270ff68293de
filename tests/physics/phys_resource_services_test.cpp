/*
 * Tests the physics services that the resource engine calls, using the real engine and the real
 * world. Setup writes a cube mesh, starts both sides and installs the services; a test then loads
 * a body type from text, which yields a shape and a definition, and may create bodies or a physics
 * instance from them. Body and definition counts taken after setup are the shared baseline:
 * whatever a test creates must be gone again once the engine has shut down.
 */
#include "physics/phys_resource_services.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"
#include "tests/fixtures/mesh_file_writer.h"
#include "tests/support/WorkFolder.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The resource engine and the physics world side by side, joined by the
// physics entries of the upward table, in a folder holding "Meshes\cube.msh"
// (a cube of half extent 1 about the origin).
class PhysicsResources : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::make_unique<WorkFolder>(std::string("PhysicsResources.") + info->name());
        std::filesystem::create_directories("Meshes");
        MeshFileWriter w(3);
        MeshFileSection s;
        s.positions = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        // Two triangles per face, twelve in all, each wound counter-clockwise seen from outside.
        // For example 0, 2, 1 has its normal along -z, pointing away from the cube on the z = -1
        // face.
        s.indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                     2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
        w.section(s);
        w.end();
        ASSERT_TRUE(w.save("Meshes/cube.msh"));
        // The table is global, so it is emptied here and again in TearDown; entries from one test
        // cannot reach the next.
        res_services = ResourceServices{};
        world_frame_counter = 1;
        res_engine.init();
        phys_world->init();
        phys_install_resource_services();
        // The world's root containers are bodies of definitions of their own.
        bodies = phys_world->bodyCount;
        definitions = phys_world->definitionCount;
    }
    void TearDown() override {
        // The engine goes first so that its records can still give their definitions and bodies
        // back to the world. The counts are compared before clear().
        res_engine.deinit();
        EXPECT_EQ(phys_world->bodyCount, bodies);
        EXPECT_EQ(phys_world->definitionCount, definitions);
        phys_world->clear();
        res_services = ResourceServices{};
        folder.reset();
    }

    // Builds a body type record from its text form, as if read from a resource file. The caller
    // deletes the record. The 1.0f passed to load is what the first test finds in detail.
    static PhysicsBodyTypeResource* bodyType(const std::string& text) {
        ResourceDescriptor descriptor;
        descriptor.type = UC_TPHYSICSBODY;
        descriptor.id = 0x00000101;
        descriptor.dataLength = static_cast<uint32_t>(text.size());
        Resource* record =
            res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
        record->load(text.data(), 1.0f);
        return static_cast<PhysicsBodyTypeResource*>(record);
    }

    std::unique_ptr<WorkFolder> folder;
    int bodies = 0;
    int definitions = 0;
};

TEST_F(PhysicsResources, ABodyTypeGetsItsShapeAndDefinitionFromPhysics) {
    // The path differs in case and separator from the file SetUp wrote, so the load also depends
    // on the name being resolved.
    PhysicsBodyTypeResource* type =
        bodyType("shape Meshes\\CUBE.msh\r\nmass 2\r\nfriction 0.3\r\nskin 0.01\r\ntype 6\r\n");
    EXPECT_EQ(type->detail, 1.0f);
    CollisionShape* shape = type->data.shape;
    BodyDefinition* definition = type->data.definition;
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(shape->type, SHAPE_HULL);
    EXPECT_EQ(shape->vertexCount, 8);
    EXPECT_EQ(shape->triangleCount, 12);
    EXPECT_EQ(shape->core.vertexCount, 8); // the convex core of the hull
    EXPECT_FLOAT_EQ(shape->friction, 0.3f);
    // The text gives no restitution and no damping, so this value and the two damping values below
    // are defaults.
    EXPECT_FLOAT_EQ(shape->restitution, 0.2f);
    EXPECT_FLOAT_EQ(shape->sweptRadius, 0.01f);
    // A corner of the cube lies sqrt(3) = 1.732 from the centre, and a margin of 0.05 makes 1.782.
    // The skin of 0.01 is not part of it; it shows up in sweptRadius.
    EXPECT_NEAR(shape->boundingRadius, std::sqrt(3.0f) + 0.05f, 1e-5f);
    EXPECT_EQ(definition->collisionShape(), shape);
    // Mass 2 gives 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ(definition->inverseMass, 0.5f);
    EXPECT_FLOAT_EQ(definition->linearDamping, -0.01f);
    EXPECT_FLOAT_EQ(definition->angularDamping, -0.02f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The two matrices are checked on their own: with 1.25 and 1 on their diagonals,
            // neither is the inverse of the other.
            EXPECT_FLOAT_EQ(definition->bodyInverseInertia.m[r][c], r == c ? 1.25f : 0.0f);
            EXPECT_FLOAT_EQ(definition->inertia.m[r][c], r == c ? 1.0f : 0.0f);
        }
    }
    EXPECT_EQ(definition->flags & BD_MASSLESS, 0u);
    EXPECT_EQ(phys_world->definitionCount, definitions + 1);
    EXPECT_EQ(type->unload(0), 0);
    EXPECT_EQ(phys_world->definitionCount, definitions);
    delete type;
}

TEST_F(PhysicsResources, AMasslessBodyTypeHasIdentityMatrices) {
    PhysicsBodyTypeResource* type = bodyType("shape Meshes\\cube.msh\r\nmass 0\r\n");
    BodyDefinition* definition = type->data.definition;
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(type->data.shape->type, SHAPE_MESH);
    // This shape stays a plain mesh and has no convex core, unlike the hull of the previous test
    // with its 8 core vertices.
    EXPECT_EQ(type->data.shape->core.vertexCount, 0);
    EXPECT_NE(definition->flags & BD_MASSLESS, 0u);
    // Zero mass is stored as an inverse mass of 0, together with the flag, instead of a division
    // by zero.
    EXPECT_EQ(definition->inverseMass, 0.0f);
    for (int r = 0; r < 3; ++r) {
        EXPECT_FLOAT_EQ(definition->bodyInverseInertia.m[r][r], 1.0f);
        EXPECT_FLOAT_EQ(definition->inertia.m[r][r], 1.0f);
    }
    // No unload here: the definition count in TearDown still requires the definition to be gone.
    delete type;
}

// The type owns its definition: the last body's death must not take it, or
// the type's unload would delete it a second time.
TEST_F(PhysicsResources, ABodyTypesDefinitionOutlivesItsBodies) {
    PhysicsBodyTypeResource* type = bodyType("shape Meshes\\cube.msh\r\nmass 1\r\n");
    RigidBody* body = phys_world->createBody(type->data.definition, {0, 0, 0}, nullptr);
    ASSERT_NE(body, nullptr);
    phys_world->destroyBody(body);
    // No body uses the definition any more, yet it is still counted until the type unloads.
    EXPECT_EQ(phys_world->definitionCount, definitions + 1);
    EXPECT_EQ(type->unload(0), 0);
    EXPECT_EQ(phys_world->definitionCount, definitions);
    delete type;
}

TEST_F(PhysicsResources, APhysicsInstanceFollowsARealBodyAndDestroysIt) {
    PhysicsBodyTypeResource* type = bodyType("shape Meshes\\cube.msh\r\nmass 1\r\n");
    Matrix3 turn;
    turn.setIdentity();
    // A quarter turn about z that takes x to y. It is not symmetric, so a transposed matrix shows
    // in the pose checks below.
    turn.m[0][0] = 0.0f;
    turn.m[0][1] = -1.0f;
    turn.m[1][0] = 1.0f;
    turn.m[1][1] = 0.0f;
    RigidBody* body = phys_world->createBody(type->data.definition, {1, 2, 3}, &turn);
    ASSERT_NE(body, nullptr);
    ResourceDescriptor descriptor;
    descriptor.type = UC_IGAME;
    descriptor.id = 0x00000201;
    descriptor.flags = RIF_INSTANCE;
    // An instance needs a parent, which is handed over as a bound reference to this holder record.
    Resource* holder = res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
    ResourceRef parent;
    parent.bind(holder);
    auto* instance = static_cast<PhysicsInstanceResource*>(
        res_create_physics_instance(parent, 0, body, nullptr));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->bound.mode, BOUND_SPHERE);
    // The bound is in metres, so z stays 3, while the pose below has 30 for the same coordinate.
    EXPECT_FLOAT_EQ(instance->bound.center.z, 3.0f);
    EXPECT_NEAR(instance->bound.extent.x, std::sqrt(3.0f) + 0.05f, 1e-5f);
    instance->update(1.0f, nullptr);
    const Matrix4& pose = instance->data.pose;
    // Row i holds column i of the rotation; the position is in decimetres.
    EXPECT_FLOAT_EQ(pose.m[0][1], 1.0f);
    // This is turn.m[0][1], found with row and column exchanged.
    EXPECT_FLOAT_EQ(pose.m[1][0], -1.0f);
    EXPECT_FLOAT_EQ(pose.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(pose.m[3][2], 30.0f);
    EXPECT_FLOAT_EQ(pose.m[3][3], 1.0f);
    EXPECT_EQ(phys_world->bodyCount, bodies + 1);
    // Unloading the instance destroys the body it follows, so the count drops and its link to the
    // body reads null.
    EXPECT_EQ(instance->unload(0), 0);
    EXPECT_EQ(phys_world->bodyCount, bodies);
    EXPECT_EQ(instance->data.body.target(), nullptr);
    // The reference is let go before the holder it points to is deleted.
    parent.release();
    delete holder;
    delete type;
}

} // namespace
