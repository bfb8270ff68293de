#pragma once

// Fills the network's upward table (net/NetServices.h) with the world's
// entries, and empties it again; world_install_services and
// world_remove_services call them.
void world_net_install();
void world_net_remove();
