#pragma once

#include "tools/rpkwrite/Manifest.h"

#include <string>
#include <vector>

// The package build of script classes. The manifest (the package writer's
// format) holds, under the TGAME folder "lang", one TGAME entry per class
// whose data is the line "script lang\Name.class". The build has two steps,
// since the compiler resolves names through the package and loads
// superclasses to look their fields up:
//  1. out/lang/ is emptied, the ".java" sources of every folder are copied to
//     out/lang/src/, and out/system.rpk is written from the manifest as it
//     is, each class entry holding its line;
//  2. program run with SCRIPTPACK_COMPILE_MODE and out (scriptpack_main.cpp)
//     compiles them with a machine on that package in a child process
//     (scriptpack_compile.h); then each class entry carries the "KCLA"
//     chunk of its class file in place of its line, every other entry passes
//     through unchanged, and out/system.rpk is written again.
// Each further package is written as out/<fileName> after the compile: its
// TGAME entries whose data is a "script" line take their class file's chunk
// the same way (classes of any folder, compiled with the others). After a
// build, out is the working folder. Equal inputs give equal packages.
// Result: 0; SCRIPTPACK_FAULT with the fault in message; or
// SCRIPTPACK_COMPILE_FAILED when the compile step ended with a fatal error,
// which it wrote to standard error itself, and message holds it as
// "<source>:<line>: <text>" of the source it names. A failed build leaves
// neither a package nor the compile step's "error.log".
struct ScriptpackPackage {
    std::string fileName; // "frontend.rpk"
    Manifest manifest;
};

int scriptpack_build(Manifest manifest, const std::string& out,
                     const std::vector<std::string>& folders, const std::string& program,
                     std::string* message, std::vector<ScriptpackPackage> others = {});

enum ScriptpackResult {
    SCRIPTPACK_FAULT = -1,
    SCRIPTPACK_COMPILE_FAILED = -2,
};

// The word before each further package's manifest on scriptpack's command
// line.
inline constexpr char SCRIPTPACK_PACKAGE_OPTION[] = "--package";

// The first argument that makes scriptpack run the compile step in the folder
// its second argument names.
inline constexpr char SCRIPTPACK_COMPILE_MODE[] = "--compile-classes";

// The id of the manifest's TGAME entry "lang" (any case), 0 without one.
std::uint32_t scriptpack_lang_id(const Manifest& manifest);
