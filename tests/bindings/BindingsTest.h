#pragma once

// A machine for one native test, brought up as vmrun brings it up: the demo's
// system classes and the test scripts (scripts/Natives.java) compiled into
// "system.rpk" in the test's own working folder, the resource engine on it,
// the natives registered through the world's table. What the "Script log"
// channel receives is collected. Steps are the static methods of Natives,
// called on temporary threads run to completion; threads the scripts start
// run when the test ticks the machine.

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

    // What a step answered: its result's int and float readings, both 0
    // without a result.
    struct Answer {
        int integer = 0;
        float real = 0.0f;
    };

    // Natives.method(arguments) on a temporary thread run to completion.
    Answer call(const char* method, const std::vector<Value>& arguments = {}) {
        auto* thread = new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
        for (const Value& argument : arguments) {
            thread->pushValue(new Value(argument));
        }
        thread->pushValue(new Value(intValue(static_cast<int>(arguments.size()))));
        Class* natives = machine->lookupClass(nullptr, "Natives");
        if (natives != nullptr && natives->callStatic(thread, method) == 0) {
            thread->run(0.0f);
        }
        Answer answer;
        if (thread->stackCount() > 0) {
            Value* result = thread->popValue();
            answer.integer = result->getInt();
            answer.real = result->getFloat();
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

    std::unique_ptr<WorkFolder> folder;
    JavaMachine* machine = nullptr;
    std::string logged;
};
