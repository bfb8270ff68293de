#pragma once

// Fills the physics entries of the resource engine's upward table
// (ResourceServices.h) with the physics world's own operations: mesh shapes
// for physics body types, their definitions, body poses and radii for physics
// instances, and body destruction. The world's tree and triangle cache
// entries stay empty until physics has those. The world installs them at
// start-up with its own entries, on the game thread.
void phys_install_resource_services();
// Empties the entries phys_install_resource_services filled.
void phys_remove_resource_services();
