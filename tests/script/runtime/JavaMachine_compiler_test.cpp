#include "script/runtime/JavaMachine.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "tests/script/script_machine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using JavaMachineCompiler = MachineTest;

// The machine's compiler finds the fields of loaded classes through the class
// loader: Native's "ptr" is at position 0, and a subclass compiled against it
// places its own field after it.
TEST_F(JavaMachineCompiler, LoadedClassesAnswerFieldLookups) {
    ConstantPool pool;
    int native = pool.addClass(pool.addUtf8("LNative;"), -1);
    EXPECT_EQ(machine->compiler()->fieldSlot(&pool, native, "ptr"), 0);
    EXPECT_STREQ(machine->compiler()->fieldDescriptor(&pool, native, "ptr"), "I");
    EXPECT_EQ(machine->compiler()->fieldSlot(&pool, native, "none"), -1);

    std::string source = "class Probe extends Native { int own; void f() { own = ptr; } }\n";
    ASSERT_EQ(sys_file_save("X\\src\\Probe.java", source.data(), static_cast<int>(source.size())),
              static_cast<int>(source.size()));
    char path[64] = "X\\src\\Probe.java";
    EXPECT_EQ(machine->compileSource(path), 1);
    EXPECT_STREQ(path, "X\\Probe");
    void* data = nullptr;
    int size = sys_file_read_all("X/Probe.class", &data);
    ASSERT_GT(size, 0);
    Class* probe = machine->addClass(static_cast<std::uint8_t*>(data), size);
    sys_free(data);
    ASSERT_NE(probe, nullptr);
    FieldRef own = probe->getField("own");
    ASSERT_TRUE(own);
    EXPECT_EQ(probe->fieldSlot(own.entry), 1);
    char all[16] = "X";
    EXPECT_EQ(machine->compileAll(all), 1);
}

} // namespace
