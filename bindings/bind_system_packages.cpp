// System natives of packages and sources: opening a package by name and
// compiling a folder's scripts.
#include "bindings/bind_conventions.h"
#include "bindings/bind_system.h"
#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kNoPackage = 0xFFFF;
// The longest folder name compileAll takes, terminator included.
constexpr int kFolderSize = 256;

} // namespace

// The package's index once its root resource (entry 1) is there; looking it
// up opens the package. -1 for a missing package or one without a root.
std::intptr_t system_open_lib(CallInfo* info) {
    std::uintptr_t token = 0;
    info->parseParameters(nullptr, &token);
    const char* name = bind_text_of(token);
    if (name == nullptr) {
        return -1;
    }
    std::uint32_t index = res_engine.registerPackage(name);
    if (index == kNoPackage) {
        return -1;
    }
    if (res_engine.getById(index << 16 | 1, 0) == nullptr) {
        return -1;
    }
    return static_cast<std::intptr_t>(index);
}

// Compiles the sources of the "src" folders below the folder. The compiler
// edits the name it is given, so it gets a copy; a name too long for the copy
// compiles nothing (a shortened name would be another folder).
std::intptr_t system_compile_all(CallInfo* info) {
    std::uintptr_t token = 0;
    info->parseParameters(nullptr, &token);
    const char* folder = bind_text_of(token);
    if (folder == nullptr || sys_strlen(folder) >= kFolderSize) {
        return 0;
    }
    char copy[kFolderSize];
    sys_strncpy(copy, folder, kFolderSize);
    return info->machine->compileAll(copy);
}
