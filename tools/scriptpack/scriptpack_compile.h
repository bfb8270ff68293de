#pragma once

#include <string>

// The compile step of the package build, run in a process of its own since a
// process has one resource engine: with out as the working folder, a resource
// engine on "system.rpk" there (each class entry holding the line
// "script lang\Name.class") and a machine on that engine, the machine
// bootstraps (compiling Object, Native and String through their lines) and
// compiles every source of lang\src; a superclass not compiled yet is
// compiled nested when it loads. The class files are written beside the
// sources' folder, as lang\Name.class. A compile error is the compiler's
// fatal error, which ends the process. Result: 0, or -1 with the fault in
// message when out cannot be entered or holds no "system.rpk".
int scriptpack_compile_classes(const std::string& out, std::string* message);
