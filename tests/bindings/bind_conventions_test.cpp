/*
 * Checks how native functions receive their arguments and hand back results, by calling small
 * probe natives from script. SetUp registers the probes on LProbeRef; and runs the step "make",
 * which leaves one object in the static "made". Tests write a token number into that object's
 * first int field, or pass arguments, then call a step of Probes; the probe parses its call, uses
 * one or two binding helpers and returns what they gave. Tokens taken on local variables are
 * dropped before the test ends.
 */
#include "bindings/bind_conventions.h"

#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "resources/ResourceEngine.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/BindingsTest.h"
#include "tests/support/FileText.h"

#include <cstdio>
#include <cstring>

namespace {

std::intptr_t probe_need(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    ResourceRef* handle = bind_required_handle(self);
    return handle != nullptr ? static_cast<std::intptr_t>(handle->id()) : -1;
}

// The String arrives as a token number, not as a pointer, and bind_text_of turns it into text. The
// answer -1 keeps a null text apart from an empty one, which would give 0.
std::intptr_t probe_text_length(CallInfo* info) {
    std::uintptr_t token = 0;
    info->parseParameters(nullptr, &token);
    const char* text = bind_text_of(token);
    return text != nullptr ? static_cast<std::intptr_t>(std::strlen(text)) : -1;
}

std::intptr_t probe_vector(CallInfo* info) {
    Vector3 value = {};
    info->parseParameters(nullptr, &value.x, &value.y, &value.z);
    return bind_result(bind_new_vector3(info, value));
}

// The order yaw, pitch, roll must match the script fields "y", "p", "r" that the test reads back.
std::intptr_t probe_orientation(CallInfo* info) {
    Ypr value = {};
    info->parseParameters(nullptr, &value.yaw, &value.pitch, &value.roll);
    return bind_result(bind_new_ypr(info, value));
}

// Kind 1 picks LGameRef; and any other number LResourceRef;. The local target ends with this call,
// so the result needs a handle of its own.
std::intptr_t probe_handle(CallInfo* info) {
    std::int32_t kind = 0;
    std::int32_t id = 0;
    info->parseParameters(nullptr, &kind, &id);
    ResourceRef target;
    target.set(static_cast<std::uint32_t>(id));
    return bind_result(
        bind_new_resource_object(info, kind == 1 ? "LGameRef;" : "LResourceRef;", target));
}

class ConventionsTest : public BindingsTest {
public:
    void SetUp() override {
        BindingsTest::SetUp();
        // Each descriptor must agree with the pointers its probe gives parseParameters: (FFF)
        // fills three floats, (II) two 32-bit ints. Change both together.
        machine->addNative("LProbeRef;", "need", "()I", probe_need);
        machine->addNative("LProbeRef;", "textLength", "(LString;)I", probe_text_length);
        machine->addNative("LProbeRef;", "vector", "(FFF)LVector3;", probe_vector);
        machine->addNative("LProbeRef;", "orientation", "(FFF)LYpr;", probe_orientation);
        machine->addNative("LProbeRef;", "handle", "(II)LResourceRef;", probe_handle);
        callOn("Probes", "make");
        // The tests put handles of their own in its place.
        bind_delete_handle(bind_handle_of(made()));
        // A field of 0 means no handle, so the object starts each test without one.
        vm_set_int_field_at(made(), 0, 0);
    }

    // Valid only after the step "make" has run, since the result is used without a null check.
    Instance* made() {
        Class* probes = machine->findClass("Probes");
        return probes->getStatic("made")->getInstance();
    }
};

// A handle the object's "ptr" names is what a resource native works on.
TEST_F(ConventionsTest, AResourceNativeReachesTheHandleItsPointerNames) {
    ResourceRef handle;
    handle.setId(0x12345);
    vm_set_int_field_at(made(), 0, sys_token_of(&handle, TOKEN_RESOURCE));
    EXPECT_EQ(callOn("Probes", "need").integer, 0x12345);
    // The token names a local variable, so it has to go before that variable does.
    sys_token_drop(&handle);
}

// Without a handle the program ends with "Mighty ERROR": a "ptr" of 0, a
// stale token, a forged number and a token of another kind alike.
TEST_F(ConventionsTest, AResourceNativeWithoutAHandleEndsTheProgram) {
    const char kText[] = "not a handle";
    ResourceRef gone;
    // This number was a real token until the drop on the next line, unlike the forged one, which
    // was never handed out here.
    const int stale = sys_token_of(&gone, TOKEN_RESOURCE);
    sys_token_drop(&gone);
    const struct {
        const char* what;
        int pointer;
    } kRows[] = {
        {"zero", 0},
        {"stale", stale},
        {"forged", 0x7ABC1234},
        {"text token", sys_token_of(kText, TOKEN_TEXT)},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.what);
        // Removing the log first makes sure the text read below comes from this row's exit.
        std::remove("error.log");
        vm_set_int_field_at(made(), 0, row.pointer);
        // The call runs in a child process, so its exit leaves the loop running, and the log it
        // wrote can be read here.
        EXPECT_EXIT(callOn("Probes", "need"), testing::ExitedWithCode(255),
                    "System: !Mighty ERROR");
        EXPECT_EQ(read_text("error.log"), "!Mighty ERROR\r\n");
    }
    sys_token_drop(kText);
}

// A String argument is its text while its token lives; a String without a
// live text token arrives as null.
TEST_F(ConventionsTest, AStringArgumentIsItsTextOrNull) {
    EXPECT_EQ(callOn("Probes", "textLength", {stringValue("abc")}).integer, 3);
    EXPECT_EQ(callOn("Probes", "textLength", {stringValue(nullptr)}).integer, -1);
    ResourceRef handle;
    const struct {
        const char* what;
        int pointer;
    } kRows[] = {
        {"no text", 0},
        {"stale", 0x7ABC1234},
        {"a handle", sys_token_of(&handle, TOKEN_RESOURCE)},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.what);
        // Building the String by hand lets its token field hold any number, even a live token of
        // the wrong kind.
        Instance* string = machine->findClass("LString;")->newInstance();
        vm_set_int_field_at(string, 0, row.pointer);
        EXPECT_EQ(callOn("Probes", "textLength", {objectValue(string, "LString;")}).integer, -1);
    }
    sys_token_drop(&handle);
}

// Each result is a new object of its class with the three fields set.
TEST_F(ConventionsTest, VectorAndOrientationResultsAreNewObjectsWithTheirFields) {
    static const struct {
        const char* step;
        const char* descriptor;
        const char* fields[3];
    } kRows[] = {
        {"vector", "LVector3;", {"x", "y", "z"}},
        {"orientation", "LYpr;", {"y", "p", "r"}},
    };
    // The three values differ, so swapped fields would fail, and each is exact in binary, so
    // comparing with EXPECT_EQ is sound.
    const float values[3] = {1.5f, -2.0f, 0.25f};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.step);
        const std::vector<Value> arguments = {floatValue(values[0]), floatValue(values[1]),
                                              floatValue(values[2])};
        Answer answer = callOn("Probes", row.step, arguments);
        ASSERT_NE(answer.object, nullptr);
        EXPECT_STREQ(answer.object->getClassName(), row.descriptor);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(vm_get_float_field(answer.object, row.fields[i]), values[i]);
        }
        EXPECT_NE(callOn("Probes", row.step, arguments).object, answer.object);
    }
}

// A handle result holds a handle of its own, bound to the same resource.
TEST_F(ConventionsTest, HandleResultsHoldAFreshHandleToTheResource) {
    const std::uint32_t id = res_engine.idInPackage("system.rpk", 6);
    // An id of 0 would mean the resource was not found, and the checks below would prove nothing.
    ASSERT_NE(id, 0u);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Answer answer =
            callOn("Probes", "handle", {intValue(kind), intValue(static_cast<int>(id))});
        ASSERT_NE(answer.object, nullptr);
        EXPECT_STREQ(answer.object->getClassName(), kind == 1 ? "LGameRef;" : "LResourceRef;");
        ResourceRef* handle = bind_handle_of(answer.object);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->id(), id);
        EXPECT_NE(handle->target(), nullptr);
        // The test deletes the handle itself; afterwards the object must no longer lead to it.
        bind_delete_handle(handle);
        EXPECT_EQ(bind_handle_of(answer.object), nullptr);
    }
}

} // namespace
