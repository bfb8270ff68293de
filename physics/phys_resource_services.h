#pragma once

// Fills the physics entries of the resource engine's upward table
// (ResourceServices.h) with the physics world's own operations: mesh shapes
// for physics body types, their definitions, body poses and radii for physics
// instances, body destruction, the world tree and triangle cache, and the
// ray cast and mesh triangles that screen picking reads. The world installs
// them with its own entries, ahead of the resource engine's start-up, on the
// game thread.
void phys_install_resource_services();
// Empties the entries phys_install_resource_services filled.
void phys_remove_resource_services();
