#include "resources/ResourcePackage.h"

#include "platform/sys_text.h"

ResourcePackage::~ResourcePackage() {
    delete[] table;
}

void ResourcePackage::init(uint32_t index, const char* name) {
    close();
    engineIndex = index;
    sys_strncpy(fileName, name != nullptr ? name : "", RES_PACKAGE_NAME_SIZE);
    state = CLOSED;
}

void ResourcePackage::close() {
    // The id map is never filled, so there is no "%s.kxd" side file to write.
    engineIndex = RES_NO_PACKAGE;
    fileName[0] = '\0';
    delete[] table;
    table = nullptr;
    dependencies = 0;
    firstCount = 0;
    secondCount = 0;
    state = CLOSED;
}

const ResourceDependency* ResourcePackage::dependency(uint32_t h) const {
    if (table == nullptr || h > static_cast<uint32_t>(dependencies)) {
        return nullptr;
    }
    return &table[h];
}
