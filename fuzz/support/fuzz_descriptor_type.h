#pragma once

#include <cstddef>
#include <cstdint>

class GameType;
class Resource;

// The factory of a native type read from a ".cfg" descriptor.
using FuzzTypeFactory = GameType* (*)(const char* parameters, Resource* gameType);

// One input of a descriptor reader: the bytes as a game type's "KCFG" chunk
// hands them over (a NUL-ended copy named by a TOKEN_TEXT token, "- N L" as
// the creation text), the type made by factory and loaded (every keyword
// handler and the physics definitions they make), one object made from
// params and destroyed as a deleted object is (unload mode 1; its timers
// dropped with it), the type's unload and deletion. Physics and the world's
// services start with the first input; a shape's missing mesh file is the
// physics' own fatal error, which ends only the input.
void fuzz_descriptor_type(const uint8_t* data, size_t size, FuzzTypeFactory factory,
                          const char* params);
