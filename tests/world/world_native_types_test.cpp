/*
 * Checks the table that turns a type name into a native GameType: the order of its rows, the
 * lookup by name, and the types its built rows make. Two tests install a recording factory through
 * world_set_native_factory. That changes the shared table, so each sets the row back to nullptr
 * when done. One of them follows the whole path, from the text loaded into a type record, through
 * the factory, to a run-time object with a native record.
 */
#include "resources/res_create.h"
#include "tests/world/WorldTest.h"
#include "world/types/AnimalType.h"
#include "world/types/BuildingType.h"
#include "world/types/CameraType.h"
#include "world/types/HumanType.h"
#include "world/types/PedType.h"
#include "world/types/RoadType.h"
#include "world/types/TrlightType.h"
#include "world/types/WalkType.h"
#include "world/world_native_types.h"

#include <memory>
#include <string>

namespace {

using NativeTypes = WorldTest;

GameType* make_recording(const char* parameters, Resource* gameType) {
    (void)gameType;
    // Keeps the length of the parameters as answer 0, so a test can tell that they arrived: "abc"
    // gives 3.
    auto* type = new RecordingType;
    type->answers[0] = static_cast<int32_t>(std::string(parameters).size());
    return type;
}

TEST(NativeTypeTable, TheRowsInTheirOrder) {
    static const char* const names[] = {
        "ground",     "camera", "object", "shell",   "particle",  "smoke",   "car",
        "part",       "human",  "sun",    "skydome", "animal",    "trigger", "player",
        "checkpoint", "splash", "bullet", "water",   "explosion", "button",  "invitem",
        "cursor",     "bot",    "road",   "walk",    "trlight",   "ped",     "building"};
    // An ASSERT, because names holds 28 entries and a larger count would send the loop past its
    // end.
    ASSERT_EQ(WORLD_NATIVE_TYPE_COUNT, 28);
    for (int row = 0; row < WORLD_NATIVE_TYPE_COUNT; ++row) {
        EXPECT_STREQ(world_native_types[row].name, names[row]);
    }
}

TEST_F(NativeTypes, LookupIgnoresCaseAndUnbuiltOrUnknownNamesGiveNone) {
    Resource* typeRecord = record(UC_TGAME);
    // "bot" has a row but no factory yet, while "no-such" has no row; both lookups give nullptr,
    // but only "bot" accepts a factory below.
    EXPECT_EQ(world_create_native_type("bot", "", typeRecord), nullptr);
    EXPECT_EQ(world_create_native_type("no-such", "", typeRecord), nullptr);
    ASSERT_EQ(world_set_native_factory("bot", make_recording), 1);
    EXPECT_EQ(world_set_native_factory("no-such", make_recording), 0);
    GameType* type = world_create_native_type("BOT", "abc", typeRecord);
    ASSERT_NE(type, nullptr);
    // make_recording ignores its gameType, so this link does not come from the factory.
    EXPECT_EQ(type->typeRef.target(), typeRecord);
    EXPECT_EQ(static_cast<RecordingType*>(type)->answers[0], 3);
    delete type;
    world_set_native_factory("bot", nullptr);
    EXPECT_EQ(world_create_native_type("Bot", "", typeRecord), nullptr);
}

// The camera row makes the camera type.
TEST_F(NativeTypes, TheCameraRowIsBuilt) {
    Resource* typeRecord = record(UC_TGAME);
    GameType* type = world_create_native_type("camera", "", typeRecord);
    EXPECT_NE(dynamic_cast<CameraType*>(type), nullptr);
    delete type;
}

// A game object made at run time of a table type gets its native record
// from the type and joins the lists its getInfo 8, 9 and 28 ask for.
TEST_F(NativeTypes, ARunTimeObjectJoinsTheListsItAsksFor) {
    // Codes 9 and 28 answer 1 and code 8 has no entry, hence a controlCount of 0 and a driveCount
    // and animateCount of 1 below.
    world_set_native_factory("object", [](const char*, Resource*) -> GameType* {
        auto* type = new RecordingType;
        type->answers = {{9, 1}, {28, 1}};
        return type;
    });
    Resource* type = record(UC_TGAME);
    static const char text[] = "native OBJECT\r\n";
    // sizeof counts the terminating zero, which is not part of the text.
    type->dataLength = sizeof(text) - 1;
    type->load(text, 1.0f);
    // The native type was already made during load, so the row can be emptied before the object is
    // created.
    world_set_native_factory("object", nullptr);
    ASSERT_NE(static_cast<GameTypeResource*>(type)->data.nativeType, nullptr);
    ResourceRef parent;
    parent.bind(res_engine.root());
    ResourceRef typeHandle;
    typeHandle.bind(type);
    Resource* made = res_create_game_instance(parent, typeHandle, "", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(data(made).nativeInstance, nullptr);
    EXPECT_EQ(world_game.controlCount, 0);
    EXPECT_EQ(world_game.driveCount, 1);
    EXPECT_EQ(world_game.animateCount, 1);
    made->unload(1);
}

// The city's rows make their types.
TEST_F(NativeTypes, TheCityRowsAreBuilt) {
    Resource* typeRecord = record(UC_TGAME);
    // The unique_ptr frees each type at the end of its EXPECT statement; the cast pointer is only
    // compared, never kept.
    auto made = [&](const char* name) {
        return std::unique_ptr<GameType>(world_create_native_type(name, "", typeRecord));
    };
    EXPECT_NE(dynamic_cast<HumanType*>(made("human").get()), nullptr);
    EXPECT_NE(dynamic_cast<AnimalType*>(made("animal").get()), nullptr);
    EXPECT_NE(dynamic_cast<RoadType*>(made("road").get()), nullptr);
    EXPECT_NE(dynamic_cast<WalkType*>(made("walk").get()), nullptr);
    EXPECT_NE(dynamic_cast<TrlightType*>(made("trlight").get()), nullptr);
    EXPECT_NE(dynamic_cast<PedType*>(made("ped").get()), nullptr);
    EXPECT_NE(dynamic_cast<BuildingType*>(made("building").get()), nullptr);
}

} // namespace
