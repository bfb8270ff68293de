#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceStatistics.h"
#include "resources/res_create.h"
#include "tests/resources/TypeTestEngine.h"

#include <string>

namespace {

constexpr uint32_t kTypeId = 0x00010040;

using CreateGameInstance = TypeTest;

Resource* type_from(const std::string& text) {
    Resource* type = TypeTest::make(UC_TGAME, kTypeId, nullptr, 0, 0);
    // The length has to be set before the load, which gets only a pointer. It comes from `size()`,
    // so NUL bytes inside the script block count as well.
    type->dataLength = static_cast<uint32_t>(text.size());
    type->load(text.data(), 1.0f);
    return type;
}

// The cast is unchecked: `record` must be a game instance.
GameInstanceData& data_of(Resource* record) {
    return static_cast<GameInstanceResource*>(record)->data;
}

TEST_F(CreateGameInstance, AnEmptyParentGivesNullAndUsesNoId) {
    type_from("native object\r\n");
    ResourceRef parent;
    ResourceRef type;
    type.set(kTypeId);
    // Takes the next id and returns it, so that the same number afterwards proves the refused
    // creation used none.
    uint32_t next = res_engine.allocRuntimeId();
    res_engine.freeRuntimeId(next);
    EXPECT_EQ(res_create_game_instance(parent, type, "", nullptr), nullptr);
    EXPECT_EQ(res_engine.allocRuntimeId(), next);
}

TEST_F(CreateGameInstance, AWrongTypeIsFatal) {
    // The handle does resolve, but to a texture, so it is the type check that fails and not the
    // lookup.
    make(UC_TEXTURE, kTypeId);
    ResourceRef parent;
    parent.bind(res_engine.root());
    ResourceRef type;
    type.set(kTypeId);
    // The call runs in a child process, so its exit leaves this one alive to read the log the
    // child wrote.
    EXPECT_EXIT(res_create_game_instance(parent, type, "", nullptr), testing::ExitedWithCode(255),
                "create: Wrong GameType!");
    // The upper half of 0x00010040 is 1, the index of test.rpk, which is how the message gets its
    // package name.
    EXPECT_EQ(read_text("error.log"), "create: Wrong GameType! test.rpk:0x00010040\r\n");
}

struct HalfRow {
    const char* typeText;
    bool native;
    bool script;
};

TEST_F(CreateGameInstance, TheObjectHasTheHalvesItsTypeGives) {
    static const HalfRow rows[] = {
        {"native only", true, false}, {"script only", false, true}, {"both", true, true}};
    int before = res_statistics.liveGameInstances;
    for (const HalfRow& row : rows) {
        SCOPED_TRACE(row.typeText);
        std::string text = row.native ? "native object\r\n" : "";
        if (row.script) {
            // The explicit length 9 keeps the zero bytes; without it the string would stop after
            // the fifth byte.
            text += std::string("KCLA\x01\0\0\0x", 9);
        }
        Resource* typeRecord = type_from(text);
        Resource* holder = make(UC_IGAME, 0x00010001, nullptr, RIF_INSTANCE);
        ResourceRef parent;
        parent.bind(holder);
        ResourceRef type;
        type.set(kTypeId);
        res_stand_ins.calls.clear();
        // Two relocations are announced and three calls expected below: the two, and the one that
        // ends the repetition.
        res_stand_ins.relocations = 2;
        Resource* record = res_create_game_instance(parent, type, "w", nullptr);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->parentRecord(), holder);
        EXPECT_TRUE(res_is_runtime_id(record->id));
        EXPECT_EQ(record->flags, 33u | RIF_UNREPRODUCABLE);
        EXPECT_STREQ(record->alias, "_gameinst");
        EXPECT_TRUE(record->isLoaded());
        EXPECT_EQ(record->detail, 1.0f);
        GameInstanceData& data = data_of(record);
        EXPECT_EQ(data.gameType.target(), typeRecord);
        EXPECT_EQ(data.nativeInstance != nullptr, row.native);
        EXPECT_EQ(data.scriptObject != nullptr, row.script);
        EXPECT_EQ(res_stand_ins.count("newObject"), row.script ? 1 : 0);
        EXPECT_EQ(res_stand_ins.count("registerObject"), 1);
        EXPECT_EQ(res_stand_ins.count("refitTreeBounds"), 1);
        EXPECT_EQ(res_stand_ins.count("relocateInTree"), 3);
        if (row.native) {
            EXPECT_EQ(res_stand_ins.last("createInstance")->text, "w");
            EXPECT_EQ(res_stand_ins.last("createInstance")->id, record->id);
        }
        EXPECT_EQ(res_statistics.liveGameInstances, before + 1);
        // Deleting the holder takes the instance under it along, which brings the count back. The
        // type goes only after the instance that refers to it, and both fixed ids are then free
        // for the next row.
        delete holder;
        delete typeRecord;
        EXPECT_EQ(res_statistics.liveGameInstances, before);
    }
}

TEST_F(CreateGameInstance, TheScriptFormTakesTheGivenObjectAndRunsNoConstructor) {
    type_from(std::string("KCLA\x01\0\0\0x", 9));
    ResourceRef parent;
    parent.bind(res_engine.root());
    ResourceRef type;
    type.set(kTypeId);
    char given = 0;
    // Only the address matters: it must arrive in the record and in the `setHeld` call unchanged.
    Instance* object = reinterpret_cast<Instance*>(&given);
    Resource* record = res_create_game_instance_for_script(parent, type, object, "", "mine");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->alias, "mine");
    EXPECT_EQ(data_of(record).scriptObject, object);
    EXPECT_EQ(res_stand_ins.count("newObject"), 0);
    ASSERT_NE(res_stand_ins.last("setHeld"), nullptr);
    EXPECT_EQ(res_stand_ins.last("setHeld")->what, object);
}

TEST_F(CreateGameInstance, ATypeWithNeitherHalfIsFatal) {
    // This text has neither a native object line nor a script block, so there is nothing to
    // construct.
    type_from("description none\r\n");
    ResourceRef parent;
    parent.bind(res_engine.root());
    ResourceRef type;
    type.set(kTypeId);
    EXPECT_EXIT(res_create_game_instance(parent, type, "", nullptr), testing::ExitedWithCode(255),
                "create: Undefined GameType Constructor!");
    EXPECT_EQ(read_text("error.log"),
              "create: Undefined GameType Constructor! test.rpk:0x00010040\r\n");
}

} // namespace
