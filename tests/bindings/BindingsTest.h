#pragma once

// A machine for one native test, brought up as vmrun brings it up: the demo's
// system classes and the test scripts (scripts/*.java) compiled into
// "system.rpk" in the test's own working folder, the resource engine on it,
// the bindings installed and the natives registered through the world's
// table. What the "Script log" channel receives is collected. Steps are
// static methods of the test scripts' classes (Natives unless named), called
// on temporary threads run to completion; threads the scripts start run when
// the test ticks the machine. A test whose class sets withData works in a
// copy of the bindings' data folder (see CMakeLists.txt).

#include "host/host_log_sink.h"
#include "platform/sys_token.h"
#include "resources/ResourceEngine.h"
#include "script/runtime/Class.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Value.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fields.h"
#include "script/runtime/vm_types.h"
#include "tests/support/WorkFolder.h"
#include "tools/vmrun/VmrunGameType.h"
#include "tools/vmrun/vmrun_session.h"
#include "world/GameWorld.h"
#include "world/world_quit.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class BindingsTest : public testing::Test {
public:
    void SetUp() override {
        folder = std::make_unique<WorkFolder>(running_test_name());
        std::string message;
        ASSERT_EQ(vmrun_build_package(VARNOK_BINDINGS_SCRIPTS, folder->path(), &message), 0)
            << message;
        if (withData) {
            std::filesystem::copy(VARNOK_BINDINGS_DATA, folder->path(),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        host_log_set_sink("Script log", collect, &logged);
        world_quit_flag = 0;
        world_game.timeScale = 1.0f;
        res_engine.init();
        vmrun_game_types_install();
        vmrun_game_types_load("system.rpk");
        machine = vmrun_machine();
    }
    void TearDown() override {
        host_log_set_sink("Script log", nullptr, nullptr);
        if (machine != nullptr) {
            vmrun_finish(machine);
        }
        res_engine.deinit();
        vmrun_game_types_remove();
        folder.reset();
    }

    // What a step answered: its result's int, float and object readings,
    // all 0 without a result; text is the pooled text of a String result.
    struct Answer {
        int integer = 0;
        float real = 0.0f;
        Instance* object = nullptr;
        const char* text = nullptr;
    };

    // Natives.method(arguments) on a temporary thread run to completion.
    Answer call(const char* method, const std::vector<Value>& arguments = {}) {
        return callOn("Natives", method, arguments);
    }
    // className.method(arguments) the same way.
    Answer callOn(const char* className, const char* method,
                  const std::vector<Value>& arguments = {}) {
        auto* thread = new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
        for (const Value& argument : arguments) {
            thread->pushValue(new Value(argument));
        }
        thread->pushValue(new Value(intValue(static_cast<int>(arguments.size()))));
        Class* natives = machine->lookupClass(nullptr, className);
        if (natives != nullptr && natives->callStatic(thread, method) == 0) {
            thread->run(0.0f);
        }
        Answer answer;
        if (thread->stackCount() > 0) {
            Value* result = thread->popValue();
            answer.integer = result->getInt();
            answer.real = result->getFloat();
            if (result->getType()[0] == 'L' || result->getType()[0] == '[') {
                answer.object = result->getInstance();
                answer.text = machine->stringText(answer.object);
            }
            delete result;
        }
        thread->stop();
        delete thread;
        return answer;
    }
    static Value intValue(int number) {
        Value value(vm_types.intType);
        value.setInt(number);
        return value;
    }
    static Value floatValue(float number) {
        Value value(vm_types.floatType);
        value.setFloat(number);
        return value;
    }
    // A String argument (null for null).
    Value stringValue(const char* text) {
        Value value(machine, "LString;");
        value.setInstance(machine->newString(text));
        return value;
    }
    // An object argument typed with the descriptor.
    Value objectValue(Instance* object, const char* descriptor) {
        Value value(machine, descriptor);
        value.setInstance(object);
        return value;
    }

    // The object a static of Natives holds.
    Instance* natives(const char* name) {
        Class* natives = machine->findClass("Natives");
        Variable* field = natives != nullptr ? natives->getStatic(name) : nullptr;
        return field != nullptr ? field->getInstance() : nullptr;
    }
    // The machine thread of a script Thread object, null when it has none.
    static Thread* threadOf(Instance* object) {
        return static_cast<Thread*>(sys_token_get(vm_get_int_field_at(object, 0), TOKEN_THREAD));
    }

    // One frame's share of the machine, with the game's start slice.
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            machine->tick(5.0f);
            machine->clearAuxList();
        }
    }

    static void collect(const char* text, void* context) {
        *static_cast<std::string*>(context) += text;
    }

    // Set by a test class's constructor for a copy of the data folder.
    bool withData = false;
    std::unique_ptr<WorkFolder> folder;
    JavaMachine* machine = nullptr;
    std::string logged;
};
