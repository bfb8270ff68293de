#pragma once

class CollisionShape;

// Reads a mesh file whole through the file layer (names with '\' and any letter
// case resolve as the layer resolves them) into the mesh fields of shape, in
// metres, with normals, texture coordinates, box and bounding radius
// (phys_parse_mesh). A file that is missing or cannot
// be read ends the program with "Fatal! Missing mesh file:\r\n %s"; one that
// holds no vertex or no triangle, or that phys_parse_mesh refuses, with "Fatal!
// Invalid mesh file:\r\n %s" (code -1). Game thread.
void phys_read_mesh_file(const char* path, CollisionShape& shape);
