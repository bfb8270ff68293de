#pragma once

#include "platform/LogChannel.h"
#include "platform/sys_file.h"
#include "script/compiler/CompilerLog.h"
#include "script/compiler/Scanner.h"
#include "script/runtime/ConstantPool.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// Writes text, byte for byte, as the file name in the current folder,
// through the file layer, so no cached copy of an earlier text is read.
inline void write_source(const char* name, const std::string& text) {
    EXPECT_EQ(sys_file_save(name, text.data(), static_cast<int>(text.size())),
              static_cast<int>(text.size()));
}

// Opens name through the file layer and makes it the scanner's input, with
// line 1 and pool as the compile-time pool. The result is the handle.
inline int start_source(const char* name, ConstantPool* pool) {
    int handle = sys_file_open_read(name);
    EXPECT_GT(handle, 0) << name;
    vm_scanner_set_input(handle);
    vm_scanner_set_line(1);
    vm_scanner_set_pool(pool);
    return handle;
}

// The machine's channel, opened for one test; it and the main log write to
// standard error (VARNOK_LOG=1), where a test captures them: each text after
// "VirtualMachine: " and as it is.
class CompilerChannels {
public:
    CompilerChannels() {
        setenv("VARNOK_LOG", "1", 1);
        machine.open("VirtualMachine");
        vm_compiler_set_log(&machine);
    }
    ~CompilerChannels() {
        vm_compiler_set_log(nullptr);
        machine.close();
    }

private:
    LogChannel machine;
};
