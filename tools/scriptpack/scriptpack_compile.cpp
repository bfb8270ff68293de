#include "tools/scriptpack/scriptpack_compile.h"

#include "resources/ResourceEngine.h"
#include "script/runtime/JavaMachine.h"

#include <filesystem>

int scriptpack_compile_classes(const std::string& out, std::string* message) {
    std::error_code failure;
    std::filesystem::current_path(out, failure);
    if (failure) {
        *message = "cannot enter " + out;
        return -1;
    }
    res_engine.init();
    // Registered under the name the game gives it: the class files' resource
    // references store that name, never a build path.
    if (res_engine.idInPackage("system.rpk", 1) == 0) {
        res_engine.deinit();
        *message = "cannot open " + out + "/system.rpk";
        return -1;
    }
    auto* machine = new JavaMachine;
    machine->bootstrap();
    char lang[] = "lang";
    machine->compileAll(lang);
    delete machine;
    res_engine.deinit();
    return 0;
}
