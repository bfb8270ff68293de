/*
 * Sets, clears and tests two flag bits on the instance's resource record, resolving the handle
 * anew on each call.
 */
#include "render/SceneEntry.h"

#include "resources/res_types.h"

void SceneEntry::markSeen() {
    Resource* record = instance.getResource();
    if (record != nullptr) {
        record->flags = (record->flags & ~RIF_READY) | RIF_INFRUSTUM;
    }
}

void SceneEntry::clearMarks() {
    Resource* record = instance.getResource();
    if (record != nullptr) {
        record->flags &= ~(RIF_INFRUSTUM | RIF_READY);
    }
}

bool SceneEntry::isKept() {
    Resource* record = instance.getResource();
    constexpr std::uint32_t kBoth = RIF_INFRUSTUM | RIF_READY;
    // Right after markSeen this is false, as RIF_READY was cleared.
    return record != nullptr && (record->flags & kBoth) == kBoth;
}
