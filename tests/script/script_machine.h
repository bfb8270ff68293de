#pragma once

// A machine for one test: its own working folder (with an empty
// "system.rpk", so array classes can ask "system" "lang" for Object), an
// initialised resource engine, the system classes loaded, and helpers that
// make values and load class descriptions.

#include "platform/sys_file.h"
#include "resources/ResourceEngine.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Value.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_types.h"
#include "tests/fixtures/script_class_builder.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <cstdio>
#include <memory>
#include <vector>

inline void script_touch_file(const char* name) {
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fclose(file);
    }
}

class MachineTest : public testing::Test {
public:
    void SetUp() override {
        folder = std::make_unique<WorkFolder>(test_folder_name());
        placeFiles();
        res_engine.init();
        machine = new JavaMachine;
        start();
    }
    // The files of the working folder, placed before the engine starts.
    virtual void placeFiles() { script_touch_file("system.rpk"); }
    // Brings the new machine up to where the tests begin.
    virtual void start() {
        machine->bootstrap();
        load(script_fixture_system_classes());
    }
    void TearDown() override {
        delete machine;
        res_engine.deinit();
        folder.reset();
    }

    Class* load(const std::vector<ScriptClassSpec>& specs) {
        std::vector<std::uint8_t> bytes = script_fixture_stream_of(specs);
        return machine->addClass(bytes.data(), static_cast<int>(bytes.size()));
    }

    // Values the test owns.
    Value* intValue(int v) {
        auto* value = new Value(vm_types.intType);
        value->setInt(v);
        return keep(value);
    }
    Value* floatValue(float v) {
        auto* value = new Value(vm_types.floatType);
        value->setFloat(v);
        return keep(value);
    }
    Value* stringValue(const char* text) { return keep(machine->newStringValue(text)); }
    Value* refValue(const char* type, Instance* instance) {
        auto* value = new Value(machine, type);
        value->setInstance(instance);
        return keep(value);
    }
    Variable* variable(const char* type) {
        auto* made = new Variable(machine->internName(nullptr, type), nullptr);
        variables.emplace_back(made);
        return made;
    }
    Value* keep(Value* value) {
        values.emplace_back(value);
        return value;
    }
    const char* textOf(const Value* value) { return machine->stringText(value->getInstance()); }

    std::unique_ptr<WorkFolder> folder;
    JavaMachine* machine = nullptr;
    std::vector<std::unique_ptr<Value>> values;
    std::vector<std::unique_ptr<Variable>> variables;
};
