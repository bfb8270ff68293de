#pragma once

// Fills the physics entries of the resource engine's upward table
// (ResourceServices.h) with the physics world's own operations: mesh shapes
// for physics body types, their definitions, body poses and radii for physics
// instances, body destruction, the world tree and triangle cache, and the
// ray cast and mesh triangles that screen picking reads. Called once at
// start-up, on the game thread.
void phys_install_resource_services();
