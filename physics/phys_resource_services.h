#pragma once

// Fills the physics entries of the resource engine's upward table
// (ResourceServices.h) with the physics world's own operations: mesh shapes
// for physics body types, their definitions, body poses and radii for physics
// instances, and body destruction. The world's tree and triangle cache
// entries stay empty until physics has those. Called once at start-up, on the
// game thread.
void phys_install_resource_services();
