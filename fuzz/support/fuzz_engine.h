#pragma once

#include <cstdint>

// The resource engine as the game brings it up, for the targets that load
// through it: the world's and physics' entries of the upward table, an
// initialised physics world and, for each input, an engine started afresh in
// the working folder (fuzz_folder.h) and shut down again, so that nothing of
// one input survives into the next. The script machine is left out: class
// files and sources have their own targets, and a game type's class would run
// script code, whose loops are the script's own.

// Starts the engine (the first call also installs the services and
// initialises the physics world).
void fuzz_engine_start();
// Shuts the engine down: every record is deleted.
void fuzz_engine_stop();

// Acquires every record in the tree now, one by one in tree order, as their
// users do: loaded at once (background false), or queued for a background
// read and finished by ResourceEngine::processLoads (background true); then
// one frame's ResourceEngine::processUpdates.
void fuzz_engine_load_all(bool background);
