#pragma once

#include <cstdint>

class GameInstanceData;

// Tags of the argument list of a script call; each tag but the last is
// followed by its value: an int32_t, a double (passed on as a 32-bit float)
// or an Instance* (null is the null reference).
enum WorldScriptArgument {
    WORLD_ARG_END = 0,
    WORLD_ARG_INT = 2,
    WORLD_ARG_FLOAT = 3,
    WORLD_ARG_OBJECT = 4,
};

// Calls the script method name of the game object whose data is given, on a
// temporary thread run to completion, with the tagged arguments ended by
// WORLD_ARG_END. Result: the method's 32-bit result; 0 when the object has
// no script instance or its game type cannot be acquired. Game thread only.
int32_t world_call_method(GameInstanceData* data, const char* name, ...);
