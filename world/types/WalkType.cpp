/*
 * Ties a walk network's life to that of a game object. Creation splits the text into a key and a
 * network description and hands them to the ground's pedestrian manager; destruction removes the
 * network under the same key. The manager is looked up through the object each time and not
 * stored, so both steps pass over a manager that cannot be found.
 */
#include "world/types/WalkType.h"

#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "world/GameWorld.h"
#include "world/WorldTraffic.h"
#include "world/types/world_type_info.h"

#include <cstring>
#include <new>

namespace {

// The ground's getInfo code that answers its pedestrian manager's token.
constexpr int kPedestriansInfo = 61;

WorldPedestrianManager* pedestrians_of(ResourceRef& object) {
    return static_cast<WorldPedestrianManager*>(
        world_info_root_token(object, kPedestriansInfo, TOKEN_PEDESTRIANS));
}

} // namespace

NativeInstance* WalkType::createInstance(ResourceRef& object, const char* params) {
    auto* walk = new (std::nothrow) WalkInstance;
    if (walk == nullptr) {
        return nullptr;
    }
    walk->self.assign(object);
    if (loadCount == 0) {
        load();
    }
    walk->key = 0;
    const char* text = params != nullptr ? params : "";
    // For "7;abc" the key is 7 and the manager gets "abc". Without a semicolon the key stays 0 and
    // no network is added, but the record is still returned.
    const char* split = std::strchr(text, ';');
    if (split == nullptr) {
        return walk;
    }
    sys_sscanf(text, "%d;", &walk->key);
    if (WorldPedestrianManager* pedestrians = pedestrians_of(walk->self)) {
        pedestrians->addWalkNetwork(walk->key, split + 1, walk->self);
    }
    return walk;
}

int WalkType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* walk = static_cast<WalkInstance*>(record);
    // Has to run before the delete, since both the lookup and the key come from the record.
    if (WorldPedestrianManager* pedestrians = pedestrians_of(walk->self)) {
        pedestrians->removeWalkNetwork(walk->key);
    }
    GameType::unbindNetNode(walk);
    delete walk;
    return 1;
}

GameType* world_make_walk_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return new (std::nothrow) WalkType;
}
