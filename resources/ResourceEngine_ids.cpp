#include "platform/sys_memory.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"

namespace {

constexpr int kIdBatch = 128;
constexpr uint32_t kLastIndex = 0xFFFF;

} // namespace

uint32_t ResourceEngine::allocRuntimeId() {
    if (freeIdCount == 0) {
        // Fresh indexes end at 0xFFFF: past it the index would wrap onto ids
        // still in use.
        if (nextFreshId > kLastIndex) {
            return 0;
        }
        if (freeIdCapacity < kIdBatch) {
            void* grown = sys_realloc(freeIds, kIdBatch * static_cast<int>(sizeof(uint16_t)));
            if (grown == nullptr) {
                return 0;
            }
            freeIds = static_cast<uint16_t*>(grown);
            freeIdCapacity = kIdBatch;
        }
        for (int i = 0; i < kIdBatch && nextFreshId <= kLastIndex; ++i) {
            freeIds[freeIdCount++] = static_cast<uint16_t>(nextFreshId++);
        }
    }
    return RES_RUNTIME_ID_BASE | freeIds[--freeIdCount];
}

void ResourceEngine::freeRuntimeId(uint32_t id) {
    // Index 0 is never handed out.
    if (!res_is_runtime_id(id) || (id & 0xFFFF) == 0) {
        return;
    }
    if (freeIdCount == freeIdCapacity) {
        int capacity = freeIdCapacity + kIdBatch;
        void* grown = sys_realloc(freeIds, capacity * static_cast<int>(sizeof(uint16_t)));
        if (grown == nullptr) {
            return;
        }
        freeIds = static_cast<uint16_t*>(grown);
        freeIdCapacity = capacity;
    }
    freeIds[freeIdCount++] = static_cast<uint16_t>(id & 0xFFFF);
}
