/*
 * Checks that a game type created around a script class is loaded at once, gets a run-time id and
 * has no native type, and that it goes under the root when its parent handle leads nowhere.
 */
#include "resources/GameTypeResource.h"
#include "resources/res_create.h"
#include "tests/resources/TypeTestEngine.h"

namespace {

using CreateGameType = TypeTest;

TEST_F(CreateGameType, ALoadedTypeHoldsTheClassAndNoNativeType) {
    char fake = 0;
    // A made-up address that is compared but not read through.
    Class* scriptClass = reinterpret_cast<Class*>(&fake);
    ResourceRef parent;
    parent.bind(res_engine.root());
    Resource* record = res_create_game_type(parent, scriptClass, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, UC_TGAME);
    EXPECT_EQ(record->flags, RIF_PARENTCOMPATIBLE);
    EXPECT_STREQ(record->alias, "_gametype");
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_TRUE(res_is_runtime_id(record->id));
    GameTypeData& data = static_cast<GameTypeResource*>(record)->data;
    EXPECT_EQ(data.scriptClass, scriptClass);
    EXPECT_EQ(data.nativeType, nullptr);
    // A parent handle that does not resolve places the record by its id.
    ResourceRef unresolved;
    // An id alone, with no record made for it, leaves the handle without a target.
    unresolved.setId(0x00010077);
    Resource* top = res_create_game_type(unresolved, scriptClass, "named");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->parentRecord(), res_engine.root());
    EXPECT_STREQ(top->alias, "named");
}

} // namespace
