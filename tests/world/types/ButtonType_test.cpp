// The button type's descriptor, factory forms, load and unload, and its
// getInfo answers.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "platform/Ypr.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "tests/world/types/ButtonTest.h"
#include "world/types/InvitemType.h"

#include <fstream>
#include <string>

namespace {

class ButtonDescriptor : public ButtonTest {};

struct BodyRow {
    const char* line;
    int shapeType;
    bool sharesHull; // the shape of the physics body type 12 ("hull")
};

// Every body is a massless trigger the type keeps: no collision with static
// triangles, never freed with its last body.
TEST_F(ButtonDescriptor, EachBodyFormGivesAMasslessKeptDefinition) {
    static const BodyRow rows[] = {
        {"body Meshes\\panel.msh 0 0 0", SHAPE_MESH, false},
        {"body 12 0 0 0", SHAPE_HULL, true},
    };
    auto* hull = static_cast<PhysicsBodyTypeResource*>(entry(packageId(12)));
    for (const BodyRow& row : rows) {
        SCOPED_TRACE(row.line);
        ButtonType* type = buttonType(std::string(row.line) + "\n");
        type->load();
        ASSERT_EQ(type->loadCount, 1);
        EXPECT_EQ(type->hasBody, 1);
        BodyDefinition* definition = type->body.bodyDefinition();
        ASSERT_NE(definition, nullptr);
        ASSERT_NE(definition->collisionShape(), nullptr);
        EXPECT_EQ(definition->collisionShape()->type, row.shapeType);
        EXPECT_EQ(definition->inverseMass, 0.0f);
        EXPECT_NE(definition->flags & BD_MASSLESS, 0u);
        EXPECT_NE(definition->flags & BD_NOTRIANGLES, 0u);
        EXPECT_EQ(definition->flags & BD_AUTODELETE, 0u);
        if (row.sharesHull) {
            EXPECT_EQ(definition->collisionShape(), hull->data.shape);
        }
        EXPECT_EQ(type->look.kind, TYPEBODY_NONE);
    }
}

TEST_F(ButtonDescriptor, TheRenderLineTakesAPackageRelativeDecimalIdAndThePose) {
    ButtonType* type = buttonType("render 30 0 0 0.1 1.5 0 0\n");
    type->load();
    EXPECT_EQ(type->hasBody, 0);
    EXPECT_EQ(type->body.bodyDefinition(), nullptr);
    EXPECT_EQ(type->look.kind, TYPEBODY_RENDER);
    EXPECT_EQ(type->look.resource.id(), packageId(30));
    EXPECT_FLOAT_EQ(type->look.position.z, 0.1f);
    Matrix3 yawed;
    Ypr angles;
    angles.set(1.5f, 0.0f, 0.0f);
    yawed.setFromYpr(angles);
    EXPECT_FLOAT_EQ(type->look.orientation.m[0][2], yawed.m[0][2]);
}

// The button reads a file or a held "KCFG" text; the inventory item only a
// file, whatever numbers follow its name.
TEST_F(ButtonDescriptor, AButtonReadsAFileOrAHeldTextAnItemOnlyAFile) {
    std::ofstream("props/panel.cfg") << kPanelButton;
    for (const std::string& parameters :
         {std::string("props\\panel.cfg"), textArguments(kPanelButton)}) {
        SCOPED_TRACE(parameters);
        ButtonType* type = madeType<ButtonType>(world_make_button_type, parameters);
        type->load();
        EXPECT_EQ(type->loadCount, 1);
        EXPECT_NE(type->body.bodyDefinition(), nullptr);
        EXPECT_EQ(type->look.resource.id(), packageId(30));
        // The held text belongs to the game type record and is never freed
        // here: a load after an unload reads it again.
        type->unload();
        type->load();
        EXPECT_EQ(type->loadCount, 1);
        EXPECT_NE(type->body.bodyDefinition(), nullptr);
    }
    auto* item = madeType<InvitemType>(world_make_invitem_type, "props\\panel.cfg 5 6");
    EXPECT_EQ(item->descriptor.text, 0);
    EXPECT_EQ(item->descriptor.length, 0);
    item->load();
    EXPECT_EQ(item->loadCount, 1);
    EXPECT_NE(item->body.bodyDefinition(), nullptr);
}

// A name longer than the descriptor's room is kept apart in full and cut
// only for its message: nothing is written past the name.
TEST_F(ButtonDescriptor, ANameLongerThanTheDescriptorsRoomStaysInsideIt) {
    std::string name(300, 'n');
    for (GameType* (*factory)(const char*, Resource*) :
         {world_make_button_type, world_make_invitem_type}) {
        auto* type = madeType<ButtonType>(factory, name + " 0 0");
        EXPECT_TRUE(type->descriptor.fileTooLong);
        EXPECT_EQ(std::string(type->descriptor.file),
                  name.substr(0, WORLD_DESCRIPTOR_NAME_SIZE - 1));
        EXPECT_EQ(type->loadCount, 0);
    }
}

// Unloading frees the definition but only lets go of the render type: the
// package's shared record is not queued for deletion, and a later load
// finds everything again.
TEST_F(ButtonDescriptor, UnloadFreesTheBodyAndLetsGoOfTheSharedRenderType) {
    ButtonType* type = buttonType(kPanelButton);
    type->load();
    type->load();
    EXPECT_EQ(type->loadCount, 1);
    int definitions = phys_world->definitionCount;
    type->unload();
    EXPECT_EQ(type->loadCount, 0);
    EXPECT_EQ(type->hasBody, 0);
    EXPECT_EQ(type->body.bodyDefinition(), nullptr);
    EXPECT_EQ(phys_world->definitionCount, definitions - 1);
    EXPECT_EQ(type->look.resource.id(), 0u);
    EXPECT_TRUE(world_game.deleteQueue.isEmpty());
    world_game.flushQueues();
    EXPECT_NE(res_engine.getById(packageId(30), 0), nullptr);
}

TEST_F(ButtonDescriptor, GetInfoAnswersTheButtonsHandlesAndKind) {
    ButtonType* type = buttonType(kPanelButton);
    Resource* button = control(type, "0,0,0,0,0,0");
    auto* record = recordOf<ButtonInstance>(button);
    struct Row {
        int code;
        uint32_t id;
    };
    const Row rows[] = {
        {1, record->physics.id()},
        {6, packageId(1)},
        {23, record->render.id()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_NE(row.id, 0u);
        ResourceRef out;
        EXPECT_EQ(static_cast<uint32_t>(infoInto(button, row.code, out)), row.id);
        EXPECT_EQ(out.id(), row.id);
        // Without an out handle the id alone.
        ResourceRef handle;
        handle.bind(button);
        EXPECT_EQ(static_cast<uint32_t>(world_game.getInfo(handle, row.code, 0)), row.id);
    }
    ResourceRef handle;
    handle.bind(button);
    EXPECT_EQ(world_game.getInfo(handle, 7, 0), 10);
    EXPECT_EQ(world_game.getInfo(handle, 37, 0), 0);
    EXPECT_EQ(world_game.getInfo(handle, 2, 0), 0);
}

} // namespace
