#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"

uint32_t ResourcePackage::globalId(uint32_t relative) const {
    if (engineIndex == RES_NO_PACKAGE) {
        return relative;
    }
    uint32_t low = relative & 0xFFFFu;
    if (low == 0) {
        return 0;
    }
    uint32_t h = relative >> 16;
    if (h == 0) {
        return engineIndex << 16 | low;
    }
    // Only the dependency table decides: a dependency may well be registered
    // at an index above this package's dependency numbers.
    if (table == nullptr || h > static_cast<uint32_t>(dependencies)) {
        return 0;
    }
    // A dependency without a file names nothing; its index must not make an
    // id of the run-time range, where other records live.
    uint32_t index = table[h].engineIndex;
    if (index == RES_NO_PACKAGE) {
        return 0;
    }
    return index << 16 | low;
}

ResourcePackage* ResourcePackage::dependencyPackage(uint32_t h) const {
    uint32_t index = h == 0 ? engineIndex : RES_NO_PACKAGE;
    if (h != 0 && table != nullptr && h <= static_cast<uint32_t>(dependencies)) {
        index = table[h].engineIndex;
    }
    // The dynamic package stands behind index 0xFFFF: never an answer here.
    if (index == RES_NO_PACKAGE) {
        return nullptr;
    }
    return res_engine.packageOf(index << 16);
}
