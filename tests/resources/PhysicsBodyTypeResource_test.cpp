/*
 * Checks that a physics body type reads its text into a shape description, builds a shape and then
 * a definition from it, and frees them in reverse order. The fixture records the description and
 * the calls made, so the tests can see both the values passed and their sequence.
 */
#include "resources/PhysicsBodyTypeResource.h"

#include "tests/resources/TypeTestEngine.h"

namespace {

using PhysicsBodyType = TypeTest;

// The reference points into the record, so it must not be used after the record is deleted.
PhysicsBodyTypeData& data_of(Resource* record) {
    return static_cast<PhysicsBodyTypeResource*>(record)->data;
}

TEST_F(PhysicsBodyType, DefaultsAndKeysReachShapeAndDefinition) {
    Resource* record = loaded(UC_TPHYSICSBODY, 0x00010020, "shape Meshes\\box.msh\r\n");
    // The path is passed on as written, with its backslash. With only a shape given, the values
    // below are the defaults.
    EXPECT_EQ(res_stand_ins.shapeFile, "Meshes\\box.msh");
    EXPECT_EQ(res_stand_ins.description.shapeType, 7);
    EXPECT_FLOAT_EQ(res_stand_ins.description.friction, 0.6f);
    EXPECT_FLOAT_EQ(res_stand_ins.description.restitution, 0.2f);
    EXPECT_FLOAT_EQ(res_stand_ins.description.skin, 0.0f);
    EXPECT_FLOAT_EQ(res_stand_ins.description.mass, 0.0f);
    EXPECT_EQ(record->detail, 1.0f);
    ASSERT_EQ(res_stand_ins.count("createDefinition"), 1);
    // The definition is created from the shape just read, so the shape has to exist first.
    EXPECT_EQ(res_stand_ins.last("createDefinition")->what, data_of(record).shape);
    EXPECT_NE(data_of(record).definition, nullptr);

    loaded(UC_TPHYSICSBODY, 0x00010021,
           "SHAPE a.msh\r\ntype 6\r\nfriction 0.25\r\ncoll_coeff 0.5\r\nskin 0.05\r\nmass 12.5\r\n"
           "inertia 1 2 3\r\n");
    EXPECT_EQ(res_stand_ins.shapeFile, "a.msh");
    EXPECT_EQ(res_stand_ins.description.shapeType, 6);
    EXPECT_FLOAT_EQ(res_stand_ins.description.friction, 0.25f);
    // The key coll_coeff supplies the restitution. Upper-case SHAPE in the same text shows that
    // keys match in either case.
    EXPECT_FLOAT_EQ(res_stand_ins.description.restitution, 0.5f);
    EXPECT_FLOAT_EQ(res_stand_ins.description.skin, 0.05f);
    EXPECT_FLOAT_EQ(res_stand_ins.description.mass, 12.5f);
}

TEST_F(PhysicsBodyType, WithoutShapeOrTrianglesTheTypeLoadsAtZero) {
    Resource* none = loaded(UC_TPHYSICSBODY, 0x00010022, "mass 3\r\n");
    EXPECT_TRUE(none->isLoaded());
    EXPECT_EQ(none->detail, 0.0f);
    // Without a shape key no file is read, yet the record still counts as loaded.
    EXPECT_EQ(res_stand_ins.count("readShape"), 0);
    EXPECT_EQ(data_of(none).shape, nullptr);

    res_stand_ins.shapeTriangles = 0;
    Resource* flat = loaded(UC_TPHYSICSBODY, 0x00010023, "shape flat.msh\r\n");
    EXPECT_EQ(flat->detail, 0.0f);
    // The count is 1 in total: the type without a shape made no definition, while the one with no
    // triangles did, although its detail is 0.
    EXPECT_EQ(res_stand_ins.count("createDefinition"), 1); // still made
}

TEST_F(PhysicsBodyType, UnloadFreesDefinitionThenShape) {
    Resource* record = loaded(UC_TPHYSICSBODY, 0x00010024, "shape box.msh\r\n");
    // Drops the calls made by loading, so the indices below refer to the unload alone.
    res_stand_ins.calls.clear();
    EXPECT_EQ(record->unload(0), 0);
    ASSERT_EQ(res_stand_ins.calls.size(), 2u);
    // The definition goes first because it was created from the shape.
    EXPECT_EQ(res_stand_ins.calls[0].name, "deleteDefinition");
    EXPECT_EQ(res_stand_ins.calls[1].name, "deleteShape");
    EXPECT_FALSE(record->isLoaded());
    EXPECT_EQ(data_of(record).definition, nullptr);
    delete record;
    EXPECT_EQ(res_stand_ins.calls.size(), 2u); // nothing freed twice
}

} // namespace
