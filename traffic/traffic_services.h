#pragma once

// Puts the traffic folder's managers into the world's upward table
// (world_bindings) and takes them out again. The programs that run the world
// install them at start, beside the bindings; tests do the same.
void traffic_install_services();
void traffic_remove_services();
