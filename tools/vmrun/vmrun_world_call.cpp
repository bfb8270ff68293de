// Script calls of game objects for vmrun while the world library has none of
// its own: vmrun runs no game objects, so nothing calls this; every call
// answers 0, as for an object without a script instance. The build leaves
// this file out as soon as the world library brings world_call_method.
#include "world/world_call_method.h"

int32_t world_call_method(GameInstanceData*, const char*, ...) {
    return 0;
}
