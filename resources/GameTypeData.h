#pragma once

#include "resources/ResourceData.h"

#include <cstdint>

class Class;
class GameType;

// The data object of a game type resource (UC_TGAME): the native game type
// that handles objects of the type and the script class that implements it,
// either of which may be missing, and a free description. The script class
// belongs to the script machine, never to the record. A native type made
// from a "KCFG" chunk reads its descriptor from descriptorCopy (owned,
// NUL-ended), which lives until the type is unloaded and is named to the
// type by descriptorToken.
class GameTypeData : public ResourceData {
public:
    std::uint32_t reserved = 0;
    GameType* nativeType = nullptr;
    Class* scriptClass = nullptr;
    char* description = nullptr; // owned
    char* descriptorCopy = nullptr;
    int descriptorToken = 0;
};
