#pragma once

#include <cstdint>

class GameInstanceData;
class GameType;
class GameTypeData;
class Resource;
class ResourceRef;

// How the world reaches a game object's parts through a handle. Acquiring
// loads the record now at full detail. Game thread only.

// The game object's data, or null when handle is empty, does not resolve to
// a game instance (UC_IGAME) or cannot be acquired.
GameInstanceData* world_acquire_object(ResourceRef& handle);
// The data of the object's game type, acquired through its type handle;
// null when it does not resolve to a game type (UC_TGAME).
GameTypeData* world_acquire_type(GameInstanceData* data);
// The native type serving the object's native part: null when the object
// has no native instance or its type (or its native type) is missing.
GameType* world_native_type_of(GameInstanceData* data);
// Whether record is a game object.
bool world_is_game_instance(const Resource* record);
