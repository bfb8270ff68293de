/*
 * Makes a mesh record whose data is a one-line text block naming its source file, or which has no
 * data when sourceFile is null.
 */
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/Resource.h"
#include "resources/res_create.h"
#include "resources/res_create_common.h"
#include "resources/res_types.h"

Resource* res_create_mesh(ResourceRef& parent, const char* sourceFile) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_MESH;
    descriptor.flags = RIF_UNREPRODUCABLE;
    char* text = nullptr;
    if (sourceFile != nullptr) {
        // "sourcefile %s\r\n" and its NUL.
        int length = sys_strlen(sourceFile) + 14;
        // The fixed part is 11 characters of "sourcefile ", CR, LF and the NUL, so the name "a.x"
        // needs 3 + 14 = 17 bytes.
        text = static_cast<char*>(sys_alloc(length));
        if (text == nullptr) {
            return nullptr;
        }
        sys_snprintf(text, length, "sourcefile %s\r\n", sourceFile);
        descriptor.dataOffset = reinterpret_cast<uintptr_t>(text);
        descriptor.dataLength = static_cast<uint32_t>(length);
    }
    Resource* record = res_create_record(parent, descriptor, "_mesh", nullptr);
    // Without a record nobody took over the text, so it is freed here; with one, the record's data
    // offset still points at it.
    if (record == nullptr) {
        sys_free(text);
    }
    return record;
}
