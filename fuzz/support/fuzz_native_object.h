#pragma once

class GameType;
class NativeInstance;

// One object of a native type placed from params and ended again, as the
// descriptor targets run it: a game object record under the root without
// the type in its data (the type's own destroyInstance ends its record
// here), the type's createInstance, use (when given) with the record made,
// destroyInstance, then the object through the world's queues.
void fuzz_place_native_object(GameType* type, const char* params,
                              void (*use)(GameType* type, NativeInstance* record));
