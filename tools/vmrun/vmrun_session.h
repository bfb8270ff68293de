#pragma once

#include <string>

class JavaMachine;

// What vmrun does, in steps that the script benchmark shares.

// Builds "system.rpk" in workFolder (made when missing; it is the working
// folder afterwards) from the demo's system classes and the ".java" sources
// of folder: each source file becomes one class entry of the "lang" folder,
// named after the file, beside the demo manifest's. The build tree's
// scriptpack compiles them. Result: scriptpack_build's (a compile error is
// SCRIPTPACK_COMPILE_FAILED, its message already on standard error).
int vmrun_build_package(const std::string& folder, const std::string& workFolder,
                        std::string* message);

// A machine on the package of the working folder (the resource engine must
// be initialised), bootstrapped, with the system natives and the corpus's Out
// natives registered. It fills the world's upward table with the bindings'
// entries, which vmrun_finish empties again.
JavaMachine* vmrun_machine();

// Calls className.main with a null argument on a new script thread, which the
// scheduler then runs. A class that cannot be found is the loader's fatal
// error. Result: 0, or -1 when the call could not be made.
int vmrun_start_main(JavaMachine* machine, const char* className);

// Ticks the machine, emptying its finalized list after each tick, until no
// thread can run any more (every one finished, stopped or waiting).
void vmrun_until_idle(JavaMachine* machine);

// Stops and deletes the threads left, then deletes the machine.
void vmrun_finish(JavaMachine* machine);
