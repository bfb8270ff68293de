#pragma once

// Fills the bindings' entries of the world's upward table (world_bindings:
// the registration of the system natives) and empties them again. The
// programs that run the world install them at start; tests do the same.
void bind_install_services();
void bind_remove_services();
