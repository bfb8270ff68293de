#pragma once

// Fills the physics entries of the resource engine's upward table
// (ResourceServices.h) with the physics world's own operations: mesh shapes
// for physics body types, their definitions, body poses and radii for physics
// instances, body destruction, the world tree's bounds and the triangle
// cache. Called by the world when it installs its own entries, ahead of the
// resource engine's start-up, on the game thread.
void phys_install_resource_services();
// Empties the entries the call above filled.
void phys_remove_resource_services();
