/*
 * Maps package names and resource ids to entries of the package table. The upper 16 bits of an id
 * are the table index, so 0x00030012 belongs to entry 3 unless it is a runtime id; those belong to
 * the dynamic package. Entries are added at the end and keep their index, which ids depend on.
 */
#include "platform/sys_file.h"
#include "platform/sys_text.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"

uint32_t ResourceEngine::registerPackage(const char* name) {
    // The table holds names of fewer than RES_PACKAGE_NAME_SIZE characters; a
    // cut name would designate another file.
    if (name == nullptr || sys_strlen(name) >= RES_PACKAGE_NAME_SIZE) {
        return RES_NO_PACKAGE;
    }
    // Known names are matched before the file and capacity checks, so registering one again
    // returns its index even when the table is full or the file is gone.
    for (int i = 0; i < packages; ++i) {
        if (sys_strcmp_case(packageTable[i].fileName, name, true) == 0) {
            return static_cast<uint32_t>(i);
        }
    }
    if (!sys_file_exists(name) || packages >= RES_PACKAGE_COUNT) {
        return RES_NO_PACKAGE;
    }
    uint32_t index = static_cast<uint32_t>(packages);
    packageTable[index].init(index, name);
    ++packages;
    return index;
}

// Opens the package if needed and returns null if it stays closed. Use packageAt to get the entry
// without opening it.
ResourcePackage* ResourceEngine::packageOf(uint32_t id) {
    if (res_is_runtime_id(id)) {
        return &dynamic;
    }
    ResourcePackage* package = packageAt(id >> 16);
    if (package == nullptr || package->open() == ResourcePackage::CLOSED) {
        return nullptr;
    }
    return package;
}

ResourcePackage* ResourceEngine::packageAt(uint32_t index) {
    if (index >= static_cast<uint32_t>(packages)) {
        return nullptr;
    }
    return &packageTable[index];
}

// The result of open is not passed on; callers carry on with their lookup either way.
void ResourceEngine::openPackageOf(uint32_t id) {
    if (res_is_runtime_id(id)) {
        return;
    }
    ResourcePackage* package = packageAt(id >> 16);
    if (package != nullptr && package->state == ResourcePackage::CLOSED) {
        package->open();
    }
}

// Returns 0, which getById and find treat as no resource, when the package cannot be registered or
// opened.
uint32_t ResourceEngine::idInPackage(const char* name, uint32_t relative) {
    uint32_t index = registerPackage(name);
    if (index == RES_NO_PACKAGE) {
        return 0;
    }
    ResourcePackage& package = packageTable[index];
    if (package.open() == ResourcePackage::CLOSED) {
        return 0;
    }
    return package.globalId(relative);
}
