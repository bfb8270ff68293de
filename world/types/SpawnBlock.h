#pragma once

#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"

#include <cstdint>

class Resource;

// The kinds of creation block.
enum SpawnKind : int32_t {
    SPAWN_BULLET = 1,   // BulletSpawn
    SPAWN_EFFECT = 2,   // EffectSpawn
    SPAWN_PARTICLE = 3, // ParticleSpawn
};

// What every creation block begins with: its kind and its size in bytes. A
// block travels to the type that creates from it as the creation text "@N",
// N the block's TOKEN_SPAWN token, live for the creation call only; the
// reader checks kind and size before it reads a field.
struct SpawnHeader {
    int32_t kind;
    int32_t size;
};

// The creation block of the explosion and splash types, and what a bullet
// hands its hit and timeout types: a place, a velocity and an orientation.
// A new block holds the defaults: origin, no velocity, identity rotation.
struct EffectSpawn {
    EffectSpawn();
    SpawnHeader header;
    Vector3 position;
    Vector3 velocity;
    Matrix3 rotation;
};

// The creation block of a bullet; impulse is not read by the bullet. The
// handles are copied with ResourceRef::assign, never bytewise. Defaults as
// EffectSpawn, no impulse, no shooter and no target.
struct BulletSpawn {
    BulletSpawn();
    SpawnHeader header;
    Vector3 position;
    Vector3 velocity;
    Vector3 impulse;
    Matrix3 rotation;
    ResourceRef shooter;
    ResourceRef target;
};

// The creation block of the particle, shell and smoke types: count pieces
// (particle) and the colour of a smoke puff (ARGB). Defaults as BulletSpawn,
// count 0 and colour 0xFFFFFFFF.
struct ParticleSpawn {
    ParticleSpawn();
    SpawnHeader header;
    Vector3 position;
    Vector3 velocity;
    Vector3 impulse;
    Matrix3 rotation;
    int32_t count;
    uint32_t colour;
};

// Reads the creation text params into out: when it is "@N" and N names a
// live block (TOKEN_SPAWN) of a known kind and its size, out takes every
// field both kinds have and keeps its default for the rest. Any other text
// (a package's or a script's creation text, a stale or forged token, a block
// of an unknown kind or size) leaves out at its defaults.
void world_read_spawn(const char* params, EffectSpawn& out);
void world_read_spawn(const char* params, BulletSpawn& out);
void world_read_spawn(const char* params, ParticleSpawn& out);

// res_create_game_instance(parent, type, text, alias) with block passed as
// its creation text "@N"; the block's token is dropped before the return.
// The object made, or null.
Resource* world_create_from_spawn(ResourceRef& parent, ResourceRef& type, SpawnHeader& block,
                                  const char* alias);
