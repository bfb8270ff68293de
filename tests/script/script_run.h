#pragma once

// A machine test that loads code-tree classes (script_code.h) and calls their
// methods on temporary threads.

#include "script/runtime/CallInfo.h"
#include "script/runtime/Thread.h"
#include "tests/script/script_code.h"
#include "tests/script/script_machine.h"

#include <vector>

class RunTest : public MachineTest {
public:
    Class* loadCode(const std::vector<CodeClass>& classes) {
        std::vector<std::uint8_t> bytes = code_stream(classes);
        return machine->addClass(bytes.data(), static_cast<int>(bytes.size()));
    }

    // Calls the static method of the class with int arguments on a temporary
    // thread run to completion; the returned value (a copy), null without one.
    Value* callStatic(const char* className, const char* method, std::vector<int> arguments = {}) {
        auto* thread = new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
        for (int argument : arguments) {
            auto* value = new Value(vm_types.intType);
            value->setInt(argument);
            thread->pushValue(value);
        }
        auto* count = new Value(vm_types.intType);
        count->setInt(static_cast<int>(arguments.size()));
        thread->pushValue(count);
        if (machine->findClass(className)->callStatic(thread, method) == 0) {
            thread->run(0.0f);
        }
        Value* result = thread->stackCount() > 0 ? keep(thread->popValue()) : nullptr;
        thread->stop();
        delete thread;
        return result;
    }
    int callInt(const char* className, const char* method, std::vector<int> arguments = {}) {
        Value* result = callStatic(className, method, std::move(arguments));
        return result != nullptr ? result->getInt() : -999999;
    }
};

// Calls of the native Main.trace(I)I, in order.
inline std::vector<int>& run_trace() {
    static std::vector<int> calls;
    return calls;
}

inline std::intptr_t native_trace(CallInfo* info) {
    int value = 0;
    info->parseParameters(nullptr, &value);
    run_trace().push_back(value);
    return value;
}
