/*
 * Loads a constraint type that has no content: the description is scanned, but only its presence
 * decides the detail, and loading and unloading just move the loaded mark.
 */
#include "resources/PhysicsConstraintTypeResource.h"

#include "platform/sys_text.h"
#include "resources/ResourceDescription.h"

PhysicsConstraintTypeResource::PhysicsConstraintTypeResource(const ResourceDescriptor& descriptor)
    : Resource(&descriptor) {}

PhysicsConstraintTypeResource::~PhysicsConstraintTypeResource() {
    if (isLoaded()) {
        PhysicsConstraintTypeResource::unload(0);
    }
}

float PhysicsConstraintTypeResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return 1.0f;
    }
    char file[RES_WORD_SIZE];
    // The lambda gets one line and its key at a time. The scan writes the key again merely to step
    // past it to the file name, which lives in a local buffer and ends with this call.
    ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
        // The source file is read and has no use yet.
        if (ResourceDescription::isKey(key, "sourcefile")) {
            sys_sscanf(line, "%s %s", key, file);
        }
    });
    setLoaded(1);
    // A null description still leaves the type loaded, at detail 0.0.
    detail = bytes != nullptr ? 1.0f : 0.0f;
    return detail;
}

int PhysicsConstraintTypeResource::unload(int mode) {
    (void)mode;
    if (isLoaded()) {
        setLoaded(0);
    }
    return 0;
}

Resource* res_make_physics_constraint_type(const ResourceDescriptor& descriptor, const Bound* bound,
                                           uint32_t extra) {
    (void)bound;
    (void)extra;
    return new PhysicsConstraintTypeResource(descriptor);
}
