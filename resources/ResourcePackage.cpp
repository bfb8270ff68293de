#include "resources/ResourcePackage.h"

#include "platform/sys_text.h"

void ResourcePackage::init(uint32_t index, const char* name) {
    engineIndex = index;
    sys_strncpy(fileName, name != nullptr ? name : "", RES_PACKAGE_NAME_SIZE);
    state = CLOSED;
}

void ResourcePackage::close() {
    state = CLOSED;
}
