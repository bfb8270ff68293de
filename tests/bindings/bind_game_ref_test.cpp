// The GameRef natives on Target objects, through the steps of
// scripts/Games.java.
#include "bindings/bind_conventions.h"
#include "resources/GameInstanceData.h"
#include "resources/InstanceResource.h"
#include "resources/res_types.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/WorldBindingsTest.h"
#include "world/world_object.h"

namespace {

using GameRefNatives = WorldBindingsTest;

int children_of(std::uint32_t id) {
    int count = 0;
    Resource* parent = res_engine.getById(id, 0);
    for (Resource* child = parent != nullptr ? parent->firstChild() : nullptr; child != nullptr;
         child = child->nextSibling()) {
        ++count;
    }
    return count;
}

// The new object's script half is the result and this handle is bound to
// the object; a parent that does not resolve makes nothing.
TEST_F(GameRefNatives, CreateMakesTheObjectUnderAParentThatResolves) {
    const int before = children_of(parentId);
    EXPECT_EQ(create(0).object, nullptr);
    EXPECT_EQ(objectOf("made"), nullptr);
    EXPECT_EQ(children_of(parentId), before);

    Answer half = create(static_cast<int>(parentId), "params", "first");
    ASSERT_NE(half.object, nullptr);
    Resource* object = objectOf("made");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, static_cast<std::uint32_t>(UC_IGAME));
    EXPECT_STREQ(object->alias, "first");
    EXPECT_EQ(children_of(parentId), before + 1);
    ResourceRef handle;
    handle.bind(object);
    EXPECT_EQ(world_acquire_object(handle)->scriptObject, half.object);
    // Its constructor ran with the object's id and bound the half's handle.
    EXPECT_EQ(vm_get_int_field(half.object, "made"), static_cast<int>(object->id));
    EXPECT_EQ(bind_handle_of(half.object)->getResource(), object);
}

TEST_F(GameRefNatives, QueueEventDeliversAtOnce) {
    create(static_cast<int>(parentId));
    ResourceRef handle;
    handle.bind(objectOf("made"));
    world_acquire_object(handle)->eventMask = 16;
    callOn("Games", "send", {intValue(16), stringValue("go on")});
    EXPECT_EQ(targetStatic("events"), 1);
    EXPECT_EQ(targetStatic("lastCode"), 16);
    Instance* text = machine->findClass("Target")->getStatic("lastText")->getInstance();
    EXPECT_STREQ(machine->stringText(text), "go on");
}

// getPos answers the object's getInfo 2, getVel its getInfo 3, each through
// a vector of the call; getInfo answers the type's getInfo.
TEST_F(GameRefNatives, QueriesAnswerWhatTheObjectsTypeWrites) {
    create(static_cast<int>(parentId));
    static const struct {
        const char* step;
        float x, y, z;
    } kRows[] = {{"pos", 1.0f, 2.0f, 3.0f}, {"vel", 4.0f, 5.0f, 6.0f}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.step);
        Answer answer = callOn("Games", row.step);
        ASSERT_NE(answer.object, nullptr);
        EXPECT_STREQ(answer.object->getClassName(), "LVector3;");
        EXPECT_EQ(vm_get_float_field(answer.object, "x"), row.x);
        EXPECT_EQ(vm_get_float_field(answer.object, "y"), row.y);
        EXPECT_EQ(vm_get_float_field(answer.object, "z"), row.z);
    }
    Answer ori = callOn("Games", "ori");
    ASSERT_NE(ori.object, nullptr);
    EXPECT_STREQ(ori.object->getClassName(), "LYpr;");
    EXPECT_EQ(callOn("Games", "info", {intValue(7), intValue(0)}).integer, 70);
}

// setFlags ORs the mask in and clearFlags takes it out; with 0x10 the
// object becomes the root of its own world tree.
TEST_F(GameRefNatives, FlagsAndTheWorldTreeRoot) {
    create(static_cast<int>(parentId));
    auto* object = static_cast<InstanceResource*>(objectOf("made"));
    ASSERT_NE(object, nullptr);
    const int flags = callOn("Games", "flags").integer;
    EXPECT_EQ(static_cast<std::uint32_t>(flags), object->flags);
    callOn("Games", "setFlags", {intValue(RIF_WORLDTREEROOT | RIF_NOCOLLISION)});
    EXPECT_NE(object->flags & RIF_NOCOLLISION, 0u);
    EXPECT_EQ(object->getWorldTreeRootRef()->getResource(), object);
    callOn("Games", "clearFlags", {intValue(RIF_NOCOLLISION)});
    EXPECT_EQ(object->flags & RIF_NOCOLLISION, 0u);
    EXPECT_NE(object->flags & RIF_WORLDTREEROOT, 0u);
}

// Placing re-creates the object with "ffffff": a null vector or angles as
// zeros.
TEST_F(GameRefNatives, PlacingReCreatesWithSixFloats) {
    create(static_cast<int>(parentId));
    callOn("Games", "setPosNull");
    EXPECT_EQ(probe.placed, std::vector<float>(6, 0.0f));
    callOn("Games", "setMatrixNull", {floatValue(1.0f), floatValue(2.0f), floatValue(3.0f)});
    EXPECT_EQ(probe.placed, (std::vector<float>{1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f}));
    callOn("Games", "setMatrix",
           {floatValue(1.0f), floatValue(2.0f), floatValue(3.0f), floatValue(0.5f),
            floatValue(0.25f), floatValue(-0.5f)});
    EXPECT_EQ(probe.placed, (std::vector<float>{1.0f, 2.0f, 3.0f, 0.5f, 0.25f, -0.5f}));
}

// Water is on with both coefficients above 0: a level surface facing up.
TEST_F(GameRefNatives, SetWaterSwitchesTheWaterOnAndOff) {
    create(static_cast<int>(parentId));
    callOn("Games", "water", {floatValue(0.5f), floatValue(2.0f), floatValue(3.0f)});
    EXPECT_EQ(phys_world->waterOn, 1);
    EXPECT_EQ(phys_world->waterCoefficient1, 2.0f);
    EXPECT_EQ(phys_world->waterCoefficient2, 3.0f);
    EXPECT_EQ(phys_world->waterPoint.y, 0.5f);
    EXPECT_EQ(phys_world->waterPoint.x, 0.0f);
    // The normal is kept negated.
    EXPECT_EQ(phys_world->waterNormal.y, -1.0f);
    static const float kOff[][2] = {{0.0f, 3.0f}, {2.0f, -1.0f}};
    for (const auto& row : kOff) {
        callOn("Games", "water", {floatValue(0.5f), floatValue(2.0f), floatValue(3.0f)});
        callOn("Games", "water", {floatValue(0.5f), floatValue(row[0]), floatValue(row[1])});
        EXPECT_EQ(phys_world->waterOn, 0);
    }
}

// A game object with a script half and a game type with a script class
// are scripted; a type's script instance is new and never constructed.
TEST_F(GameRefNatives, ScriptedObjectsAndTypes) {
    create(static_cast<int>(parentId));
    const int object = static_cast<int>(objectOf("made")->id);
    const int type = targetTypeId();
    EXPECT_EQ(callOn("Games", "scripted", {intValue(object)}).integer, 1);
    EXPECT_EQ(callOn("Games", "scripted", {intValue(type)}).integer, 1);
    EXPECT_EQ(callOn("Games", "scripted", {intValue(0)}).integer, 0);
    EXPECT_EQ(callOn("Games", "scripted", {intValue(static_cast<int>(parentId))}).integer, 1);

    const int constructed = targetStatic("constructed");
    Answer fresh = callOn("Games", "scriptInstance", {intValue(type)});
    ASSERT_NE(fresh.object, nullptr);
    EXPECT_STREQ(fresh.object->getClassName(), "LTarget;");
    EXPECT_EQ(vm_get_int_field(fresh.object, "made"), 0);
    EXPECT_EQ(targetStatic("constructed"), constructed);
    EXPECT_NE(callOn("Games", "scriptInstance", {intValue(type)}).object, fresh.object);
    EXPECT_EQ(callOn("Games", "scriptInstance", {intValue(object)}).object,
              machine->findClass("Games")->getStatic("half")->getInstance());
}

} // namespace
