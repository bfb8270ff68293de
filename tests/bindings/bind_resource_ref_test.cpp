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
