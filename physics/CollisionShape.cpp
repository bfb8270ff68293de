/*
 * Releases a shape's memory in two stages: the owner of the mesh arrays calls freeMesh, then
 * clear, also run by the destructor, drops the rest.
 */
#include "physics/CollisionShape.h"

#include "platform/sys_memory.h"

CollisionShape::~CollisionShape() {
    clear();
}

void CollisionShape::clear() {
    core.clear();
    if (type == SHAPE_HULL || type == SHAPE_MESH) {
        vertices = nullptr;
        triangles = nullptr;
        sys_free(meshExtra);
        meshExtra = nullptr;
    }
    if (materials != nullptr) {
        // Sub-records are shapes too, so this recurses; delete[] then clears the emptied records
        // again.
        for (int i = materialCount - 1; i >= 0; --i) {
            materials[i].clear();
        }
        delete[] materials;
        materials = nullptr;
    }
    materialCount = 0;
    core.clear();
    TrackedPtr::clearAll(*this);
}

void CollisionShape::freeMesh() {
    core.clear();
    sys_free(vertices);
    sys_free(triangles);
    sys_free(meshExtra);
    vertexCount = 0;
    vertices = nullptr;
    triangleCount = 0;
    triangles = nullptr;
    meshExtra = nullptr;
}
