/*
 * Keeps each record in at most one of its type's lists: in use, loaded or unloaded. Moving a
 * record means unlinking it and appending it to the target list, always through link slot 1, which
 * the walking methods use as well. The budget code walks these lists from the front.
 */
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/world_frame_counter.h"

void ResourceEngine::unlinkFromTypeList(Resource* record) {
    record->unlinkSlot(1);
}

// A record whose type is outside the table is still unlinked and then belongs to no list.
void ResourceEngine::appendToList(Resource* record, int list) {
    record->unlinkSlot(1);
    if (record->type < RES_TYPE_COUNT) {
        typeLists[record->type][list].append(1, record);
    }
}

// Does its work once per frame: at frame 50 a record last used in frame 49 is stamped 50 and
// appended, and further touches in that frame return at once.
void ResourceEngine::touch(Resource* record) {
    if (record == nullptr || record->lastUsed == world_frame_counter) {
        return;
    }
    record->lastUsed = world_frame_counter;
    appendToList(record, RES_LIST_IN_USE);
}

void ResourceEngine::moveToLoaded(Resource* record) {
    appendToList(record, RES_LIST_LOADED);
}

void ResourceEngine::moveToUnloaded(Resource* record) {
    appendToList(record, RES_LIST_UNLOADED);
}

Resource* ResourceEngine::firstInList(uint32_t type, int list) const {
    if (type >= RES_TYPE_COUNT || list < 0 || list > RES_LIST_UNLOADED) {
        return nullptr;
    }
    return static_cast<Resource*>(typeLists[type][list].first(1));
}

Resource* ResourceEngine::nextInTypeList(const Resource* record) {
    return static_cast<Resource*>(record->next(1));
}
