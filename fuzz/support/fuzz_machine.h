#pragma once

class JavaMachine;

// The script machine as the game starts it, for the targets of class files
// and script sources: for each input an engine (fuzz_engine.h) with the demo's
// "system.rpk" in the working folder, a new machine bootstrapped from it (the
// system classes loaded), and both shut down again afterwards. No natives are
// registered: what a class's code could call of the engine is not the reader
// under test.

// Starts the engine and a bootstrapped machine.
JavaMachine* fuzz_machine_start();
// Deletes the machine and shuts the engine down.
void fuzz_machine_stop(JavaMachine* machine);
