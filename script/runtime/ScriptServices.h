#pragma once

// What the script machine asks of the game world above it. The world fills
// its entries when it starts; tests put stand-ins in their place. An empty
// entry answers as its service does for "none". Every entry is called on the
// game thread.

class Instance;

struct ScriptServices {
    // World: flushes the destruction queues, which deletes the machine's
    // finalized instances (JavaMachine::clearAuxList) among the rest. Called
    // by the machine's destructor after its classes are gone. Empty: the
    // machine clears the finalized list itself.
    void (*flushDestructionQueues)();
    // World: the script instances of its three root game objects ("Config",
    // the world root, "GameInit", in this order) into roots (room entries),
    // null where an object or its instance is missing. Result: how many were
    // written. The collector marks them first. Empty: there are none.
    int (*worldRootInstances)(Instance** roots, int room);
};

// The one table of the script machine's upward calls; all entries start empty.
extern ScriptServices vm_services;
