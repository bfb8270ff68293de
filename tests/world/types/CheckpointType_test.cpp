/*
 * Takes a checkpoint type by hand from making to destruction and checks what its instances answer.
 * The type goes into a type record, an object record is bound to that, and the instance made from
 * a parameter text is stored in the object, which is how world_game's queries reach it. Clean-up
 * runs the other way: instances go before their type is deleted, and the type record then drops
 * its pointer.
 */
#include "world/types/CheckpointType.h"

#include "platform/sys_token.h"
#include "tests/world/WorldTest.h"

namespace {

using Checkpoint = WorldTest;

int32_t ask_position(Resource* object, Vector3& out) {
    ResourceRef handle;
    handle.bind(object);
    int token = sys_token_of(&out, TOKEN_VECTOR);
    int32_t answer = world_game.getInfo(handle, 2, token);
    sys_token_drop(&out);
    return answer;
}

TEST_F(Checkpoint, AnswersItsCreationPositionAndNothingElse) {
    GameType* type = world_make_checkpoint_type("", nullptr);
    Resource* typeRecord = typeWith(type);
    Resource* object = record(UC_IGAME);
    static_cast<GameInstanceResource*>(object)->markLoaded();
    data(object).gameType.bind(typeRecord);
    ResourceRef self;
    self.bind(object);
    NativeInstance* made = type->createInstance(self, "1.5,-2,3,0.1,0.2,0.3,7,gate");
    ASSERT_NE(made, nullptr);
    data(object).nativeInstance = made;
    // Creating the first instance is what loaded the type; nothing above calls load.
    EXPECT_EQ(static_cast<CheckpointType*>(type)->loadCount, 1);

    // The nines differ from the expected position, so a query that wrote nothing would show.
    Vector3 out = {9, 9, 9};
    EXPECT_EQ(ask_position(object, out), 1);
    EXPECT_EQ(out.x, 1.5f);
    EXPECT_EQ(out.y, -2.0f);
    EXPECT_EQ(out.z, 3.0f);
    ResourceRef handle;
    handle.bind(object);
    for (int code : {1, 3, 7, 22, 28}) {
        EXPECT_EQ(world_game.getInfo(handle, code, 0), 0) << code;
    }
    // A word of any length is read into its own room only.
    NativeInstance* longWord =
        type->createInstance(self, ("4,5,6,0,0,0,1," + std::string(2000, 'w')).c_str());
    EXPECT_EQ(static_cast<CheckpointInstance*>(longWord)->position.z, 6.0f);
    type->destroyInstance(longWord, 0);
    data(object).nativeInstance = nullptr;
    EXPECT_EQ(type->destroyInstance(made, 0), 1);
    delete type;
    static_cast<GameTypeResource*>(typeRecord)->data.nativeType = nullptr;
}

} // namespace
