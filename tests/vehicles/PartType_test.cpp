#include "vehicles/PartType.h"

#include "resources/PhysicsBodyTypeResource.h"
#include "tests/vehicles/PartTypeTest.h"

#include <fstream>
#include <sstream>

namespace {

using PartTypes = PartTypeTest;

std::string read_log() {
    std::ifstream in("error.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PartTypes, TheFactoryBindsTheTypeReadsItsCreationTextAndTakesTheDefaultBolt) {
    PartType* type = created("parts\\spoiler.cfg");
    EXPECT_EQ(type->typeRef.id(), packageId(1));
    EXPECT_STREQ(type->descriptor.file, "parts\\spoiler.cfg");
    EXPECT_EQ(type->descriptor.text, 0);
    EXPECT_EQ(type->loaded, 0);
    EXPECT_EQ(type->mainBody, -1);
    EXPECT_EQ(type->steeringBody, -1);
    EXPECT_EQ(type->currentElement, -1);
    EXPECT_EQ(type->wing.kind, 0);
    Resource* bolt = type->defaultBolt.getResource();
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->id, res_engine.idInPackage("part.rpk", 30));
}

TEST_F(PartTypes, LoadStartsFromTheDefaults) {
    world_settings.internalDamage = 4.0f;
    world_settings.externalDamage = 3.0f;
    PartType* type = fromText("");
    EXPECT_EQ(type->loaded, 1);
    EXPECT_EQ(type->category, 0);
    EXPECT_EQ(type->bodyCount, 0);
    EXPECT_EQ(type->renderCount, 0);
    EXPECT_EQ(type->slotCount, 0);
    EXPECT_EQ(type->rollbarCount, 0);
    EXPECT_EQ(type->clickArea.kind, TYPEBODY_NONE);
    EXPECT_EQ(type->mainBody, -1);
    EXPECT_EQ(type->currentElement, -1);
    EXPECT_EQ(type->damageFactor, 1.0f);
    EXPECT_EQ(type->wearLife, 2.5e6f);
    EXPECT_EQ(type->externalDamage, 3.0f);
    EXPECT_EQ(type->skinned, 0);
    EXPECT_EQ(type->skinOffset.y, 0.4f);
    EXPECT_EQ(type->package, res_engine.packageAt(vehiclesIndex));
    Resource* decal = type->decalTexture.getResource();
    Resource* sound = type->material.collisionSound.getResource();
    ASSERT_NE(decal, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(decal->id, res_engine.idInPackage("decals.rpk", 11));
    EXPECT_EQ(sound->id, res_engine.idInPackage("sound.rpk", 11));
}

TEST_F(PartTypes, UnloadFreesEveryRecordAndALoadBuildsThemAgain) {
    PartType* type = created("parts\\spoiler.cfg");
    type->load();
    ASSERT_EQ(type->loaded, 1);
    EXPECT_EQ(type->bodyCount, 3);
    EXPECT_EQ(type->slotCount, 2);
    EXPECT_EQ(phys_world->definitionCount, definitions + 3); // two bodies, the click area
    // A second load finds the type loaded and changes nothing.
    type->load();
    EXPECT_EQ(type->loaded, 1);
    EXPECT_EQ(type->bodyCount, 3);
    EXPECT_EQ(type->slotCount, 2);
    EXPECT_EQ(phys_world->definitionCount, definitions + 3);

    type->unload();
    EXPECT_EQ(type->loaded, 0);
    EXPECT_EQ(phys_world->definitionCount, definitions);
    EXPECT_EQ(type->slots.first(), nullptr);
    EXPECT_EQ(type->slotCount, 0);
    EXPECT_EQ(type->bodies[2].resource.id(), 0u);
    EXPECT_EQ(type->clickArea.bodyDefinition(), nullptr);
    type->load();
    EXPECT_EQ(type->loaded, 1);
    EXPECT_EQ(type->bodyCount, 3);
    EXPECT_EQ(type->slotCount, 2);
}

// The in-memory form reads its text by token: a copy of at most the given
// length, never past the text's zero; the text itself stays as it was.
TEST_F(PartTypes, AnInMemoryDescriptorIsReadFromACopyWithinItsLengthAndItsZero) {
    std::string text = "category 4\nslot 0 0 0 0 0 0 1 a\nslot 0 0 0 0 0 0 2 b\n";
    std::string arguments = textArguments(text);
    int token = 0;
    ASSERT_EQ(sys_sscanf(arguments.c_str(), "- %d", &token), 1);
    const char* named = static_cast<const char*>(sys_token_get(token, TOKEN_TEXT));
    PartType* whole = created(arguments);
    whole->load();
    EXPECT_EQ(whole->category, 4);
    EXPECT_EQ(whole->slotCount, 2);
    EXPECT_EQ(std::string(named), text); // no zero over its line ends
    // Unloaded and loaded again, it reads the same text again.
    EXPECT_EQ(whole->descriptor.text, token);
    whole->unload();
    whole->load();
    EXPECT_EQ(whole->loaded, 1);
    EXPECT_EQ(whole->slotCount, 2);

    // Cut after the first slot line, and a length past the text's end.
    PartType* cut = created("- " + std::to_string(token) + " 33");
    cut->load();
    EXPECT_EQ(cut->slotCount, 1);
    PartType* past = created("- " + std::to_string(token) + " 100000");
    past->load();
    EXPECT_EQ(past->slotCount, 2);
}

// A number that names no text (stale, forged or of another kind) is a
// descriptor that cannot be read: the type stays unloaded however often it
// is asked, and nothing is read.
TEST_F(PartTypes, ATokenThatNamesNoTextLeavesTheTypeUnloaded) {
    int stale = sys_token_of(&vehiclesIndex, TOKEN_TEXT);
    sys_token_drop(&vehiclesIndex);
    int foreign = sys_token_of(&definitions, TOKEN_RESOURCE);
    for (int token : {stale, foreign, 0x7FFFFFF0}) {
        SCOPED_TRACE(token);
        PartType* type = created("- " + std::to_string(token) + " 20");
        type->load();
        EXPECT_EQ(type->loaded, 0);
        type->load();
        EXPECT_EQ(type->loaded, 0);
        EXPECT_EQ(type->descriptor.text, token);
    }
    sys_token_drop(&definitions);
}

TEST_F(PartTypes, AGameTypeRecordMakesItsPartTypeAndLoadsItAboveDetail09) {
    PartType* loaded = typeOfEntry(20);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->loaded, 1);
    EXPECT_EQ(loaded->typeRef.id(), packageId(20));
    EXPECT_STREQ(loaded->descriptor.file, "parts\\spoiler.cfg");
    PartType* created = typeOfEntry(22, 0.7f);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->loaded, 0);
    EXPECT_EQ(created->slotCount, 0);
    // Unloading the record deletes the type and every definition it made.
    record(packageId(20))->unload(0);
    EXPECT_EQ(static_cast<GameTypeResource*>(record(packageId(20)))->data.nativeType, nullptr);
    EXPECT_EQ(phys_world->definitionCount, definitions);
    // Without the vehicle services the row makes nothing.
    car_remove_services();
    EXPECT_EQ(typeOfEntry(23), nullptr);
}

// Load, unload and deletion of a type using every keyword and limit, for the
// sanitizer; and what the limits leave.
TEST_F(PartTypes, ATypeUsingEveryKeywordLoadsUnloadsAndGoesCleanly) {
    PartType* type = typeOfEntry(23);
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->loaded, 1);
    EXPECT_EQ(type->bodyCount, CAR_PART_BODY_COUNT);
    EXPECT_EQ(type->renderCount, CAR_PART_RENDER_COUNT);
    EXPECT_EQ(type->rollbarCount, CAR_PART_ROLLBAR_COUNT);
    EXPECT_EQ(type->slotCount, 2);
    EXPECT_STREQ(slot_at(type, 0)->name, "a_slot_name_longer_than_thirty_");
    EXPECT_EQ(slot_at(type, 0)->slotType, 0); // car keywords are not in the part table
    EXPECT_EQ(slot_at(type, 0)->flap, nullptr);
    type->unload();
    EXPECT_EQ(phys_world->definitionCount, definitions);
    type->load();
    EXPECT_EQ(type->bodyCount, CAR_PART_BODY_COUNT);
    record(packageId(23))->unload(0);
    EXPECT_EQ(phys_world->definitionCount, definitions);
}

// Both forms through the resource engine, as the game loads them: a type by
// its "native" line and one whose descriptor is its "KCFG" chunk carry the
// physics' own definitions and placed slots, and their slots fit.
TEST_F(PartTypes, PackagedTypesCarryPhysicsDefinitionsPlacedSlotsAndFittingSlots) {
    PartType* spoiler = typeOfEntry(20);
    PartType* bracket = typeOfEntry(21);
    ASSERT_NE(spoiler, nullptr);
    ASSERT_NE(bracket, nullptr);
    ASSERT_EQ(spoiler->loaded, 1);
    ASSERT_EQ(bracket->loaded, 1);
    EXPECT_NE(bracket->descriptor.text, 0); // its package's held text, for a reload
    EXPECT_EQ(bracket->category, 3);

    Resource* hullType = record(packageId(12));
    ASSERT_TRUE(hullType->isLoaded());
    CollisionShape* hull = static_cast<PhysicsBodyTypeResource*>(hullType)->data.shape;
    ASSERT_NE(hull, nullptr);
    BodyDefinition* shared = spoiler->bodies[1].bodyDefinition();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->collisionShape(), hull);
    EXPECT_EQ(shared->inverseMass, 0.0f);
    EXPECT_NE(shared->flags & BD_MASSLESS, 0u);
    EXPECT_EQ(shared->flags & BD_AUTODELETE, 0u);
    EXPECT_EQ(spoiler->clickArea.bodyDefinition()->collisionShape(), hull);

    // The mount slot declared at (1, 3, 1) over the hull of mass 10 at
    // (0, 1, 0), centre of mass (1, 1, 1): at (0, 1, 0) from that centre.
    PartSlot* mount = spoiler->findSlot(1);
    ASSERT_NE(mount, nullptr);
    EXPECT_NEAR(mount->position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mount->position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(mount->position.z, 0.0f, 1e-5f);
    EXPECT_EQ(mount->boltCount, 2);

    ResourceRef spoilerType;
    ResourceRef bracketType;
    spoilerType.set(packageId(20));
    bracketType.set(packageId(21));
    EXPECT_EQ(PartType::slotsFit(spoilerType, 1, bracketType, 2), 1);
    EXPECT_EQ(PartType::slotsFit(bracketType, 2, spoilerType, 1), 1);
    EXPECT_EQ(PartType::slotsFit(spoilerType, 2, bracketType, 2), 0);
    EXPECT_EQ(bracket->fittingSlotId(spoilerType, 1), 2);
    EXPECT_EQ(spoiler->fittingSlotId(bracketType, 2), 1);
}

TEST_F(PartTypes, AMissingDescriptorFileEndsTheProgram) {
    EXPECT_EXIT(typeOfEntry(24), testing::ExitedWithCode(255), "Cannot open .cfg file");
    EXPECT_EQ(read_log(), "Fatal! Cannot open .cfg file:\r\n parts\\missing.cfg\r\n");
}

// A name that does not fit the type is not cut (the cut name is a file here)
// but counts as a file that cannot be opened.
TEST_F(PartTypes, ADescriptorNameTooLongForTheTypeIsAFileThatCannotBeOpened) {
    std::string cut(WORLD_DESCRIPTOR_NAME_SIZE - 1, 'n');
    std::ofstream(cut) << "category 9\n";
    std::string name = cut + "more.cfg";
    EXPECT_EXIT(created(name)->load(), testing::ExitedWithCode(255), "Cannot open .cfg file");
    EXPECT_EQ(read_log(), "Fatal! Cannot open .cfg file:\r\n " + cut + "\r\n");
}

} // namespace
