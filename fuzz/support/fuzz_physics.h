#pragma once

// The resource engine and the physics world as the readers of body
// descriptions and surface files need them: started once per process, in the
// working folder (fuzz_folder.h), with "Meshes/hull.msh" (a convex hull of
// our own) written there when the descriptions may name a mesh shape. True on
// the call that started them, false on every later one.
bool fuzz_physics_start(bool hullMesh);
