/*
 * Turns the text description of a physics body type into a collision shape and a body definition,
 * both made and freed through res_services. load parses the keys into a local
 * PhysicsBodyDescription, has the shape read from the file it names, then has the definition made
 * from that shape. unload frees the pair in reverse order, and the loaded mark guards both ways,
 * so a second load makes nothing new and a second unload frees nothing.
 */
#include "resources/PhysicsBodyTypeResource.h"

#include "platform/sys_text.h"
#include "resources/res_data_line.h"

PhysicsBodyTypeResource::PhysicsBodyTypeResource(const ResourceDescriptor& descriptor)
    : Resource(&descriptor) {}

PhysicsBodyTypeResource::~PhysicsBodyTypeResource() {
    // Named with its class because a virtual call in a destructor would not reach further than
    // this class anyway; on a type that is not loaded it does nothing.
    PhysicsBodyTypeResource::unload(1);
}

void res_read_body_description(const void* bytes, uint32_t length,
                               PhysicsBodyDescription& description, char* file) {
    // The empty text stands for "no shape" until a "shape" line fills it.
    file[0] = 0;
    description.shapeFile = file;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint32_t at = 0;
    char line[RES_TEXT_LINE_SIZE];
    char key[RES_TEXT_WORD_SIZE];
    while (res_data_line(data, length, &at, line, RES_TEXT_LINE_SIZE)) {
        if (!res_line_key(line, key)) {
            continue;
        }
        if (sys_strcmp_case(key, "shape", true) == 0) {
            // %*s steps over the key, which is still part of the line. A value that does not parse
            // leaves the field as it was, and a repeated key overwrites the earlier value.
            sys_sscanf(line, "%*s %s", file);
        } else if (sys_strcmp_case(key, "type", true) == 0) {
            sys_sscanf(line, "%*s %d", &description.shapeType);
        } else if (sys_strcmp_case(key, "friction", true) == 0) {
            sys_sscanf(line, "%*s %f", &description.friction);
        } else if (sys_strcmp_case(key, "coll_coeff", true) == 0) {
            sys_sscanf(line, "%*s %f", &description.restitution);
        } else if (sys_strcmp_case(key, "skin", true) == 0) {
            sys_sscanf(line, "%*s %f", &description.skin);
        } else if (sys_strcmp_case(key, "mass", true) == 0) {
            sys_sscanf(line, "%*s %f", &description.mass);
        }
        // "inertia" and unknown keys are skipped.
    }
}

float PhysicsBodyTypeResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return detail;
    }
    PhysicsBodyDescription description;
    char file[RES_TEXT_WORD_SIZE];
    // Null bytes count as length 0, so no line is read, file stays empty and no shape is made.
    // description points into the local file buffer and is good only during this call.
    res_read_body_description(bytes, bytes != nullptr ? dataLength : 0, description, file);
    float reached = 0.0f;
    if (file[0] != 0 && res_services.readShape != nullptr) {
        int triangles = 0;
        data.shape = res_services.readShape(description, &triangles);
        if (data.shape != nullptr) {
            if (triangles != 0) {
                reached = 1.0f;
            }
            if (res_services.createDefinition != nullptr) {
                data.definition = res_services.createDefinition(data.shape, description);
            }
        }
    }
    // Set even when no shape came out: the type then counts as loaded at detail 0.0.
    setLoaded(1);
    detail = reached;
    return reached;
}

int PhysicsBodyTypeResource::unload(int mode) {
    (void)mode;
    if (!isLoaded()) {
        return 0;
    }
    // The definition goes before the shape it was made from.
    if (data.definition != nullptr && res_services.deleteDefinition != nullptr) {
        res_services.deleteDefinition(data.definition);
    }
    data.definition = nullptr;
    if (data.shape != nullptr && res_services.deleteShape != nullptr) {
        res_services.deleteShape(data.shape);
    }
    data.shape = nullptr;
    detail = 0.0f;
    setLoaded(0);
    return 0;
}

Resource* res_make_physics_body_type(const ResourceDescriptor& descriptor, const Bound* bound,
                                     uint32_t extra) {
    (void)bound;
    (void)extra;
    return new PhysicsBodyTypeResource(descriptor);
}
