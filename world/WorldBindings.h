#pragma once

// What the game world asks of the folders above it: the script bindings and
// the traffic of a city; the car, part and bot factories join later. The program that runs the
// world (the game main, vmrun) fills the table before the world starts;
// tests put stand-ins in their place. An empty entry does nothing. Every
// entry is called on the game thread.

class JavaMachine;
class WorldPedestrianManager;
class WorldTrafficManager;

struct WorldBindings {
    // Registers the natives of the system script classes with the machine.
    // Called once by GameWorld::init, right after JavaMachine::bootstrap;
    // the registrations last as long as the machine.
    void (*registerNatives)(JavaMachine* machine);
    // A new traffic manager for a ground that names a road network, owned by
    // that ground (deleted with it); null for none. Empty: no traffic.
    WorldTrafficManager* (*makeTraffic)();
    // A new pedestrian manager started at the physics time now, owned by the
    // ground that asked; null for none. Empty: no pedestrians.
    WorldPedestrianManager* (*makePedestrians)(float now);
};

// The one table of the world's upward calls; all entries start empty.
extern WorldBindings world_bindings;
