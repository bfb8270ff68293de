/*
 * Asks getInfo the same code of a natively typed, a scripted and a bare object, then asks again
 * after the type record or the object is deleted. Answers come from the RecordingType table or
 * from script_calls; with neither behind the handle the result is 0.
 */
#include "tests/world/WorldTest.h"

namespace {

using WorldGetInfo = WorldTest;

TEST_F(WorldGetInfo, NativeScriptVanishedAndEmpty) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    type->answers = {{7, 5}};
    Resource* native = object(typeRecord);
    EXPECT_EQ(world_game.getInfo(ref(native), 7, 3), 5);
    EXPECT_EQ(slot_log.back().argument, 3);

    Resource* script = object(typeWith(nullptr), true);
    script_calls.answers[{&data(script), 7}] = 11;
    EXPECT_EQ(world_game.getInfo(ref(script), 7, 99), 11);
    ASSERT_EQ(script_calls.calls.size(), 1u);
    // The argument is not passed to scripts.
    ASSERT_EQ(script_calls.calls[0].arguments.size(), 1u);
    EXPECT_EQ(script_calls.calls[0].arguments[0].integer, 7);

    Resource* neither = object(typeWith(nullptr));
    EXPECT_EQ(world_game.getInfo(ref(neither), 7, 0), 0);
    ResourceRef empty;
    EXPECT_EQ(world_game.getInfo(empty, 7, 0), 0);

    ResourceRef& toNative = ref(native);
    // Only the type record goes here: the handle that got 5 for code 7 above must now get 0.
    delete typeRecord;
    EXPECT_EQ(world_game.getInfo(toNative, 7, 0), 0);
    // Taken before the delete, because ref(script) afterwards would use a dangling pointer.
    ResourceRef& toScript = ref(script);
    delete script;
    EXPECT_EQ(world_game.getInfo(toScript, 7, 0), 0);
}

TEST_F(WorldGetInfo, NativeInstanceAsksItsOwnType) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    type->answers = {{15, 80}};
    Resource* a = object(typeRecord);
    NativeInstance* record = data(a).nativeInstance;
    EXPECT_EQ(record->getInfo(15, 0), 80);
    record->animate(0.5f);
    EXPECT_EQ(slot_log.back().slot, 10);
    delete typeRecord;
    // The held record asks its type afresh, so the earlier 80 is not repeated.
    EXPECT_EQ(record->getInfo(15, 0), 0);
}

} // namespace
