#pragma once

class CollisionShape;

// The bytes of a mesh file as the collision code reads them: the version at
// byte 4 (1, 2 or 3; the magic at byte 0 is not compared), then sections until
// a section whose first word is 0 or the end of the bytes. Per section: a
// header (56 bytes for version 1, 52 for version 2, its own first word H for
// version 3), the vertex count, the vertices (stride 52 for versions 1 and 2;
// for version 3, 44 when H is 56, else the word at header byte 60), the
// triangle count and three corner indices per triangle. Positions are
// centimetres, texture coordinates at vertex byte 36 (versions 1 and 2) or 24
// (version 3) when they fit before the stride's end.
//
// Fills the mesh fields of shape (its mesh freed first, CollisionShape::freeMesh)
// with metres, corner indices shifted into the whole vertex array, per-corner
// texture coordinates (meshExtra) brought to 0 or above, normals
// (V1 - V0) x (V2 - V1) normalised (zero for a degenerate triangle), the box
// (halfExtents, coreOffset) and the bounding radius; the type and the other
// fields stay. Result 0, or PHYS_MESH_INVALID with the mesh empty when
// the mesh holds no vertex or no triangle, the version is not 1 to 3, a count
// or header runs past the end, a corner index is not below its section's
// vertex count, a version-3 header is under 64 bytes (other than 56) or its
// stride under 12, or the arrays cannot be allocated.
int phys_parse_mesh(const unsigned char* bytes, long length, CollisionShape& shape);

constexpr int PHYS_MESH_INVALID = -1;

// The largest distance of a vertex from the origin + 0.05 (0.05 for no vertex).
float phys_mesh_radius(const CollisionShape& shape);

// A texture coordinate brought into the range 0 and above: a negative value
// keeps its fraction (u - floor(u)); a negative value without one, such as
// -infinity, gives 0; values of 0 and above, and NaN, stay as they are.
float phys_mesh_wrap_uv(float u);
