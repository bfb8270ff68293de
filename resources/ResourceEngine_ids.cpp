#include "platform/sys_memory.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"

#include <cstring>

namespace {

constexpr int kIdBatch = 128;
constexpr uint32_t kLastIndex = 0xFFFF;

} // namespace

void ResourceEngine::resetRuntimeIds() {
    freeIdCount = 0;
    nextFreshId = 1;
    std::memset(runtimeIdState, 0, sizeof runtimeIdState);
}

bool ResourceEngine::pushFreeIndex(uint32_t index) {
    if (freeIdCount == freeIdCapacity) {
        int capacity = freeIdCapacity + kIdBatch;
        void* grown = sys_realloc(freeIds, capacity * static_cast<int>(sizeof(uint16_t)));
        if (grown == nullptr) {
            return false;
        }
        freeIds = static_cast<uint16_t*>(grown);
        freeIdCapacity = capacity;
    }
    freeIds[freeIdCount++] = static_cast<uint16_t>(index);
    runtimeIdState[index] |= RUNTIME_ID_LISTED;
    return true;
}

uint32_t ResourceEngine::allocRuntimeId() {
    for (;;) {
        if (freeIdCount == 0) {
            // Fresh indexes end at 0xFFFF: past it the index would wrap onto
            // ids still in use.
            if (nextFreshId > kLastIndex) {
                return 0;
            }
            for (int i = 0; i < kIdBatch && nextFreshId <= kLastIndex; ++i) {
                // A record made with an id it did not take from here holds it
                // already; giving it back lists it.
                if (runtimeIdState[nextFreshId] == 0 && !pushFreeIndex(nextFreshId)) {
                    if (freeIdCount == 0) {
                        return 0;
                    }
                    break;
                }
                ++nextFreshId;
            }
            continue;
        }
        uint32_t index = freeIds[--freeIdCount];
        runtimeIdState[index] &= static_cast<uint8_t>(~RUNTIME_ID_LISTED);
        if ((runtimeIdState[index] & RUNTIME_ID_IN_USE) == 0) {
            runtimeIdState[index] |= RUNTIME_ID_IN_USE;
            return RES_RUNTIME_ID_BASE | index;
        }
    }
}

void ResourceEngine::claimRuntimeId(uint32_t id) {
    if (res_is_runtime_id(id) && (id & 0xFFFF) != 0) {
        runtimeIdState[id & 0xFFFF] |= RUNTIME_ID_IN_USE;
    }
}

void ResourceEngine::freeRuntimeId(uint32_t id) {
    // Index 0 is never handed out; an index not in use was never handed out or
    // is back already, and listing it again would hand it out twice.
    uint32_t index = id & 0xFFFF;
    if (!res_is_runtime_id(id) || index == 0 || (runtimeIdState[index] & RUNTIME_ID_IN_USE) == 0) {
        return;
    }
    runtimeIdState[index] &= static_cast<uint8_t>(~RUNTIME_ID_IN_USE);
    if ((runtimeIdState[index] & RUNTIME_ID_LISTED) == 0) {
        pushFreeIndex(index);
    }
}
