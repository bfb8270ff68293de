#pragma once

class GameType;
class Resource;

// The factory of one native type: a new GameType of its kind for the game
// type resource gameType, reading its parameter text; null when the type is
// not built (the type then has a script half only).
using NativeTypeFactory = GameType* (*)(const char* parameters, Resource* gameType);

struct NativeTypeRow {
    const char* name;
    NativeTypeFactory factory;
};

constexpr int WORLD_NATIVE_TYPE_COUNT = 28;

// The rows in their fixed order. A row's factory answers null until its type
// is built; the folders above the world (vehicles: "car", "part"; traffic:
// "bot") put theirs in with world_set_native_factory at start.
extern NativeTypeRow world_native_types[WORLD_NATIVE_TYPE_COUNT];

// The type of the first row whose name equals name (ASCII letter case
// ignored), its type handle bound to gameType; null for an unknown name or
// an unbuilt row, without a message.
GameType* world_create_native_type(const char* name, const char* parameters, Resource* gameType);
// Puts factory into the row of name. Result 1, or 0 when no row has the name.
int world_set_native_factory(const char* name, NativeTypeFactory factory);
