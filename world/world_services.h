#pragma once

// Fills the world's entries of the lower folders' upward tables (the
// resource engine's native types, per-object records and registration, and
// the renderer's animation binding cache, which the engine's start-up makes
// before the render system starts; the physics drive pass, event and query
// entries; the script machine's queue flush and world roots) and empties
// them again. The game main installs them at start; tests do the same.
void world_install_services();
void world_remove_services();
