/*
 * Rejects a bad name or id before registering the package, so such calls register nothing.
 */
#include "script/runtime/vm_package_resource_id.h"

#include "resources/ResourceEngine.h"

std::uint32_t vm_package_resource_id(const char* packageName, std::uint32_t id) {
    if (packageName == nullptr || (id & 0xFFFFu) == 0 || (id >> 16) != 0) {
        return 0;
    }
    std::uint32_t index = res_engine.registerPackage(packageName);
    if (index == RES_NO_PACKAGE) {
        return 0;
    }
    // Index 3 with id 0x12 gives 0x30012.
    return index << 16 | id;
}
