/*
 * Makes a game type record under parent, with the alias passed through the descriptor, then marks
 * it loaded with detail 1 and stores the script class in its data; null when the record cannot be
 * made.
 */
#include "resources/GameTypeResource.h"
#include "resources/res_create.h"
#include "resources/res_create_common.h"
#include "resources/res_types.h"

Resource* res_create_game_type(ResourceRef& parent, Class* scriptClass, const char* alias) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_TGAME;
    descriptor.flags = RIF_PARENTCOMPATIBLE;
    descriptor.alias = alias;
    Resource* made = res_create_record(parent, descriptor, "_gametype", nullptr);
    if (made == nullptr) {
        return nullptr;
    }
    auto* record = static_cast<GameTypeResource*>(made);
    record->setLoaded(1);
    record->detail = 1.0f;
    record->data.scriptClass = scriptClass;
    return record;
}
