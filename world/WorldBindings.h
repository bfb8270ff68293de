#pragma once

// What the game world asks of the folders above it: the script bindings now;
// the car, part and bot factories join later. The program that runs the
// world (the game main, vmrun) fills the table before the world starts;
// tests put stand-ins in their place. An empty entry does nothing. Every
// entry is called on the game thread.

class JavaMachine;

struct WorldBindings {
    // Registers the natives of the system script classes with the machine.
    // Called once by GameWorld::init, right after JavaMachine::bootstrap;
    // the registrations last as long as the machine.
    void (*registerNatives)(JavaMachine* machine);
};

// The one table of the world's upward calls; all entries start empty.
extern WorldBindings world_bindings;
