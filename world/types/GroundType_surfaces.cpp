/*
 * Gives a ground its surfaces: each entry of a surface file becomes one material on the body's
 * collision shape and one quad of hit sound and impact effect on the ground. Both arrays are made
 * with the same count, so an index means the same surface in each. If the file does not read, the
 * shape is missing or memory runs out, the shape keeps its materials and the ground asks for a
 * single default surface.
 */
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "resources/ResourceEngine.h"
#include "world/types/GroundType.h"
#include "world/types/SurfaceFile.h"

#include <new>

namespace {

constexpr float kRestitution = 0.2f;
constexpr float kDrag = 0.05f;
// A "telek" surface grips less and rolls with a faint negative drag.
constexpr float kTelekFriction = 0.6f;
constexpr float kTelekDrag = -4.0e-9f;

} // namespace

GroundInstance::~GroundInstance() {
    dropTraffic();
    delete[] surfaces;
}

bool GroundInstance::makeSurfaces(int count) {
    delete[] surfaces;
    // Zeroed before the allocation, so a failure leaves no count for the quads just deleted.
    surfaceCount = 0;
    surfaces = new (std::nothrow) ResourceQuad[count];
    if (surfaces == nullptr) {
        return false;
    }
    surfaceCount = count;
    uint32_t hit = res_engine.idInPackage("system.rpk", 9);
    uint32_t splash = res_engine.idInPackage("system.rpk", 3);
    for (int i = 0; i < count; ++i) {
        surfaces[i].hitSound.setId(hit);
        surfaces[i].impactEffect.setId(splash);
    }
    return true;
}

void world_ground_surfaces(GroundInstance* record, BodyDefinition* definition, const char* name,
                           float friction) {
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    void* bytes = nullptr;
    int size = name != nullptr && name[0] != 0 ? sys_file_read_all(name, &bytes) : -1;
    SurfaceFile file;
    bool read =
        size > 0 && file.read(static_cast<const uint8_t*>(bytes), static_cast<size_t>(size));
    CollisionShape* materials = nullptr;
    if (read && shape != nullptr) {
        materials = new (std::nothrow) CollisionShape[file.count];
    }
    if (materials != nullptr && record->makeSurfaces(static_cast<int>(file.count))) {
        for (uint32_t i = 0; i < file.count; ++i) {
            bool telek = file.isTelek(i);
            materials[i].restitution = kRestitution;
            // With a ground friction of 0.5, a telek surface gets 0.3 and the others 0.5.
            materials[i].friction = telek ? kTelekFriction * friction : friction;
            materials[i].surfaceDrag = telek ? kTelekDrag : kDrag;
        }
        delete[] shape->materials;
        // The shape takes the new array over here. In the other branch nobody has taken it, so it
        // is deleted there.
        shape->materials = materials;
        shape->materialCount = static_cast<int>(file.count);
    } else {
        delete[] materials;
        record->makeSurfaces(1);
    }
    if (bytes != nullptr) {
        sys_free(bytes);
    }
}
