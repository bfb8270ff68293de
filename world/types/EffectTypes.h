#pragma once

#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"

#include <cstdint>

class BodyDefinition;
class RigidBody;
struct ParticleSpawn;

// Most pieces a particle object makes.
constexpr int WORLD_PARTICLE_PIECES = 99;
// Room of a particle object's piece arrays.
constexpr int WORLD_PARTICLE_SLOTS = 100;

// (rand() & 0x7FFF) / 32767: a value in [0, 1], drawn anew by each call.
float world_random_unit();

// The record of a particle or smoke object: count pieces, each a physics
// instance with its look.
class ParticleInstance : public NativeInstance {
public:
    int32_t count = 0;
    ResourceRef physics[WORLD_PARTICLE_SLOTS];
    ResourceRef render[WORLD_PARTICLE_SLOTS];
};

// The record of a shell: one piece.
class ShellInstance : public NativeInstance {
public:
    ResourceRef physics;
    ResourceRef render;
};

// The record of a splash: its flat look.
class SplashInstance : public NativeInstance {
public:
    ResourceRef render;
};

// What the effect types share: a load count (load adds one, unload makes it
// 0), the look (id 3 of "system.rpk"), and for the physical ones the body
// definition every piece shares. Every effect object kills itself with a
// one-shot timer. Game thread only.
class EffectType : public GameType {
public:
    // Frees the shared definition; releases the look.
    ~EffectType() override;
    // Counts the load; the first sets the look and makes the definition.
    void load() override;
    void unload() override { loadCount = 0; }
    // Loads the type when its load count is 0.
    void loadOnce();
    // The shared definition, or null.
    BodyDefinition* bodyDefinition() const;

    int32_t loadCount = 0;
    ResourceRef renderType;
    TrackedPtr definition;

protected:
    // The shared definition a load makes: null for a type without bodies.
    virtual BodyDefinition* makeDefinition() { return nullptr; }
    // One piece of object: a body of the shared definition at the block's
    // pose with its velocity and a random spin of up to spin rad/s about each
    // axis, bound to physics, and the look alias riding it, bound to render.
    // The body, or null when none was made (nor a look).
    RigidBody* placePiece(ResourceRef& object, ResourceRef& physics, ResourceRef& render,
                          const ParticleSpawn& block, float spin, const char* alias);
};

// The native type "particle": up to 99 small pieces flying from a
// ParticleSpawn block, gone after 1 to 1.5 s.
class ParticleType : public EffectType {
public:
    // The block's count pieces (at most 99): spheres of 0.1 kg and radius
    // 0.05 at the block's pose with its velocity, a random spin and the
    // impulse plus a random offset of length 0.7, each with its look
    // "r_particle". The object does not collide (RIF_NOCOLLISION).
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Destroys every piece's physics and render instance; frees the record.
    int destroyInstance(NativeInstance* record, int mode) override;
    // Event 2 (its timer): queued for destruction.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;

protected:
    BodyDefinition* makeDefinition() override;
};

// The native type "smoke": one buoyant puff of 0.55 kg from a ParticleSpawn
// block in the block's colour, position-only pose, gone after 2 to 3.5 s;
// it asks for the drive pass (getInfo 9).
class SmokeType : public ParticleType {
public:
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

protected:
    BodyDefinition* makeDefinition() override;
};

// The native type "shell": one small piece of 0.05 kg ("r_shell") from a
// ParticleSpawn block, gone after 0.5 s.
class ShellType : public EffectType {
public:
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    int destroyInstance(NativeInstance* record, int mode) override;
    // Event 2 (its timer): queued for destruction.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;

protected:
    BodyDefinition* makeDefinition() override;
};

// The native type "splash": a flat mark "r_splash" placed, unattached, at
// the pose of an EffectSpawn block (so a bullet can make it at a hit), gone
// after 0.25 s.
class SplashType : public EffectType {
public:
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    int destroyInstance(NativeInstance* record, int mode) override;
    // Event 128 (its timer): queued for destruction.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
};

// The rows' factories of the native type table.
GameType* world_make_particle_type(const char* parameters, Resource* gameType);
GameType* world_make_smoke_type(const char* parameters, Resource* gameType);
GameType* world_make_shell_type(const char* parameters, Resource* gameType);
GameType* world_make_splash_type(const char* parameters, Resource* gameType);
