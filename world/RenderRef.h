#pragma once

class ResourceRef;
struct Vector3;

// The operations on a handle to a render instance (or to a mesh) that object
// types and scripts use to change what is drawn. Each resolves or acquires
// its handle first and does nothing when it does not resolve. Game thread
// only.
class RenderRef {
public:
    // Dents the target's mesh (a mesh, or a render instance's object render
    // type's mesh) around the impact point: every vertex inside the dent's
    // cube (edge 5 x size, impact point and size in metres, the mesh in
    // render units) moves by its weight times -10 x direction and its normal
    // bends with the surface; each section is then rebuilt. Result 1 when a
    // mesh was dented; 0 for a target without a mesh or a size of 0 or not
    // finite, which changes nothing.
    static int dentMesh(ResourceRef& target, const Vector3& impact, float size,
                        const Vector3& direction, int mode);
};
