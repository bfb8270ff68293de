/*
 * Loads one mesh file into a CollisionShape by reading it whole into a temporary buffer and
 * parsing that, and reports a missing or invalid file through ErrorLog.
 */
#include "physics/phys_read_mesh_file.h"

#include "physics/CollisionShape.h"
#include "physics/phys_mesh_parse.h"
#include "platform/ErrorLog.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"

namespace {

void report_mesh_file(const char* format, const char* path) {
    char text[512];
    // The path can be null here, and %s needs a string.
    sys_snprintf(text, int(sizeof(text)), format, path != nullptr ? path : "");
    ErrorLog::report(-1, text);
}

} // namespace

void phys_read_mesh_file(const char* path, CollisionShape& shape) {
    // The old mesh goes first, so it is gone even when the read then fails.
    shape.freeMesh();
    void* buffer = nullptr;
    int length = path != nullptr ? sys_file_read_all(path, &buffer) : -1;
    if (length == -1) {
        report_mesh_file("Fatal! Missing mesh file:\r\n %s", path);
        return;
    }
    // A file the memory cannot hold (or an empty one) reads as invalid.
    int result = PHYS_MESH_INVALID;
    if (length >= 0) {
        result = phys_parse_mesh(static_cast<const unsigned char*>(buffer), length, shape);
    }
    sys_free(buffer);
    if (result != 0) {
        report_mesh_file("Fatal! Invalid mesh file:\r\n %s", path);
    }
}
