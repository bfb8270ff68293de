#pragma once

#include <cstddef>
#include <cstdint>

class GameType;
class NativeInstance;
class Resource;

// The run of one input of a descriptor target, for native types that read a
// ".cfg" descriptor: the physics and the world's services started once; the
// input held as a game type's "KCFG" chunk hands it over (a NUL-ended copy
// named by a TOKEN_TEXT token, "- N L" as the creation text); the type made
// by factory from it and loaded; one object placed from params (a game
// object record under the root without the type in its data, so that the
// type's own destroyInstance ends its record), given to use (when not null)
// and destroyed, then the object through the world's queues; the type's
// unload and deletion. The fatal errors of errors (null-ended) are the
// input's accepted ends. Result 0.
int fuzz_descriptor_input(const uint8_t* data, size_t size,
                          GameType* (*factory)(const char* parameters, Resource* gameType),
                          const char* params, void (*use)(GameType* type, NativeInstance* record),
                          const char* const* errors);
