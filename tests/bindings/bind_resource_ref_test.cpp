// The ResourceRef natives, through the steps of scripts/Refs.java on the
// records of the test package.
#include "bindings/bind_conventions.h"
#include "bindings/bind_resource_ref.h"
#include "resources/ResourceEngine.h"
#include "tests/bindings/BindingsTest.h"
#include "tests/support/FileText.h"

#include <cstdio>
#include <cstring>

namespace {

class ResourceRefNatives : public BindingsTest {
public:
    Instance* held() {
        Variable* field = machine->findClass("Refs")->getStatic("held");
        return field != nullptr ? field->getInstance() : nullptr;
    }
    Resource* record(int index) {
        return res_engine.getById(res_engine.idInPackage("system.rpk", index), 0);
    }
    Answer make(std::uint32_t id) {
        return callOn("Refs", "make", {intValue(static_cast<int>(id))});
    }
};

// A new object holds a fresh empty handle; deleteNative unlinks and frees
// it, its token goes and "ptr" is 0.
TEST_F(ResourceRefNatives, NewNativeMakesAHandleAndDeleteNativeFreesIt) {
    Resource* target = record(6);
    ASSERT_NE(target, nullptr);
    const int before = target->references.count();
    make(target->id);
    const int pointer = vm_get_int_field_at(held(), 0);
    ResourceRef* handle = bind_handle_of(held());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->target(), target);
    EXPECT_EQ(target->references.count(), before + 1);

    callOn("Refs", "release");
    EXPECT_EQ(vm_get_int_field_at(held(), 0), 0);
    EXPECT_EQ(sys_token_get(pointer, TOKEN_RESOURCE), nullptr);
    EXPECT_EQ(target->references.count(), before);
    // A second deleteNative finds nothing to free.
    callOn("Refs", "release");
    EXPECT_EQ(target->references.count(), before);
}

TEST_F(ResourceRefNatives, IdAfterDeleteNativeEndsTheProgram) {
    make(record(6)->id);
    callOn("Refs", "release");
    std::remove("error.log");
    EXPECT_EXIT(callOn("Refs", "id"), testing::ExitedWithCode(255), "System: !Mighty ERROR");
    EXPECT_EQ(read_text("error.log"), "!Mighty ERROR\r\n");
}

// Handles the collector finds unreachable go with their objects: the
// target's reference list is back to its length.
TEST_F(ResourceRefNatives, CollectedHandlesLeaveTheirTargetsList) {
    Resource* target = record(6);
    const int before = target->references.count();
    callOn("Refs", "churn", {intValue(static_cast<int>(target->id)), intValue(1000)});
    EXPECT_EQ(target->references.count(), before + 1000);
    callOn("Refs", "collect");
    EXPECT_EQ(target->references.count(), before);
}

} // namespace

namespace {

// One call of a handle native, as NoHandle's step makes it, and what it
// gives without a handle: the fatal text, else its result (void steps 0,
// object steps null).
struct NoHandleRow {
    const char* step;
    const char* fatal;
    float result;
};

const NoHandleRow kNoHandle[] = {
    {"refSetId", nullptr, 0.0f},
    {"refSetRef", nullptr, 0.0f},
    {"refLoad", "Mighty ERROR", 0.0f},
    {"refUnload", "Mighty ERROR", 0.0f},
    {"refDestroy", nullptr, 0.0f},
    {"refId", "Mighty ERROR", 0.0f},
    {"refParentId", "Mighty ERROR", 0.0f},
    {"refFirstChild", nullptr, 0.0f},
    {"refNextChild", nullptr, 0.0f},
    {"refMakeTexture", nullptr, 0.0f},
    {"refCache", "Mighty ERROR", 0.0f},
    {"gameCreate", "Mighty ERROR", 0.0f},
    {"gameSetWater", nullptr, 0.0f},
    {"gameGetFlags", nullptr, 0.0f},
    {"gameSetFlags", nullptr, 0.0f},
    {"gameClearFlags", nullptr, 0.0f},
    {"gamePos", "Mighty ERROR", 0.0f},
    {"gameOri", "Mighty ERROR", 0.0f},
    {"gameVel", "Mighty ERROR", 0.0f},
    {"gameInfo", "Mighty ERROR", 0.0f},
    {"gameQueueEvent", "Mighty ERROR", 0.0f},
    {"gameSetParent", "Mighty ERROR", 0.0f},
    {"gameSetPos", "Mighty ERROR", 0.0f},
    {"gameSetMatrix", "Mighty ERROR", 0.0f},
    {"gameIsScripted", nullptr, 0.0f},
    {"gameScriptInstance", nullptr, 0.0f},
    {"gameActiveCollision", "Mighty ERROR", 0.0f},
    {"typeRemNotification", "Mighty ERROR", 0.0f},
    {"typeAddNotification", "Mighty ERROR", 0.0f},
    {"typeAddNotificationMethod", "Mighty ERROR", 0.0f},
    {"typeAddTimer", "Mighty ERROR", 0.0f},
    {"typeRemoveAllTimers", "Mighty ERROR", 0.0f},
    {"typeSetEventMask", nullptr, 0.0f},
    {"typeClearEventMask", nullptr, 0.0f},
    {"typeRegisterCallback", nullptr, 0.0f},
    {"typeUnregisterCallback", nullptr, 0.0f},
    {"typeCreateNativeInstance", "Mighty ERROR", 0.0f},
    {"renderCreate", "Mighty ERROR", 0.0f},
    {"renderBoneId", "Mighty ERROR", 0.0f},
    {"renderSetBone", "Mighty ERROR", 0.0f},
    {"renderSetMatrix", "Mighty ERROR", 0.0f},
    {"renderMakeTexture", nullptr, 0.0f},
    {"renderChangeTexture", nullptr, 0.0f},
    {"renderDuplicate", nullptr, 0.0f},
    {"renderSetColor", "Mighty ERROR", 0.0f},
    {"renderAddAnimation", "Mighty ERROR", 0.0f},
    {"cameraCreate", nullptr, 0.0f},
    {"cameraDestroy", "Mighty ERROR", 0.0f},
    {"cameraLoadDetail", nullptr, 0.0f},
    {"viewportCreate", "Mighty ERROR", 0.0f},
    {"viewportDestroy", "Mighty ERROR", 0.0f},
    {"viewportActivate", nullptr, 0.0f},
    {"viewportDeactivate", nullptr, 0.0f},
    {"viewportAspect", nullptr, 1.0f},
    {"viewportWidth", nullptr, 0.0f},
    {"viewportHeight", nullptr, 0.0f},
    {"viewportUnproject", nullptr, 0.0f},
    {"textCreate", nullptr, 0.0f},
    {"textColor", nullptr, 0.0f},
    {"textAlign", nullptr, 0.0f},
    {"textUpdate", nullptr, 0.0f},
    {"textWidth", nullptr, 0.0f},
    {"cursorPicked", "Mighty Mouse ERROR", 0.0f},
    {"cursorPos", "Mighty Mouse ERROR 2", 0.0f},
};

class NoHandleTest : public BindingsTest {
public:
    void SetUp() override {
        BindingsTest::SetUp();
        callOn("NoHandle", "make");
        for (const char* name : kHolders) {
            bind_delete_handle(bind_handle_of(holder(name)));
        }
    }
    Instance* holder(const char* name) {
        return machine->findClass("NoHandle")->getStatic(name)->getInstance();
    }
    void point(int pointer) {
        for (const char* name : kHolders) {
            vm_set_int_field_at(holder(name), 0, pointer);
        }
    }
    static constexpr const char* kHolders[] = {"r", "g", "t", "rr", "c", "v"};
};

// Without a handle ("ptr" 0, stale, forged or of another kind) every native
// gives its own result: the fatal error, or nothing, 0, null or 1.0; none
// touches what "ptr" holds.
TEST_F(NoHandleTest, EveryHandleNativeWithoutAHandle) {
    const char kText[] = "not a handle";
    ResourceRef gone;
    const int stale = sys_token_of(&gone, TOKEN_RESOURCE);
    sys_token_drop(&gone);
    const int pointers[] = {0, stale, 0x7ABC1234, sys_token_of(kText, TOKEN_TEXT)};
    int fatalRow = 0;
    for (const NoHandleRow& row : kNoHandle) {
        SCOPED_TRACE(row.step);
        if (row.fatal != nullptr) {
            // One death each, the pointer kinds taken in turn.
            point(pointers[fatalRow++ % 4]);
            std::remove("error.log");
            EXPECT_EXIT(callOn("NoHandle", row.step), testing::ExitedWithCode(255),
                        std::string("System: !") + row.fatal);
            continue;
        }
        for (int pointer : pointers) {
            SCOPED_TRACE(pointer);
            point(pointer);
            Answer answer = callOn("NoHandle", row.step);
            EXPECT_EQ(answer.object, nullptr);
            if (row.result != 0.0f) {
                EXPECT_EQ(answer.real, row.result);
            } else {
                EXPECT_EQ(answer.integer, 0);
            }
            for (const char* name : kHolders) {
                EXPECT_EQ(vm_get_int_field_at(holder(name), 0), pointer) << name;
            }
        }
    }
    sys_token_drop(kText);
}

} // namespace
