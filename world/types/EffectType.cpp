/*
 * Gives the short-lived effect types their common ground: a look, a body definition shared by the
 * pieces, and the step that turns a spawn block into a flying body with its look. load makes the
 * definition through the virtual makeDefinition, placePiece builds bodies on it, and the
 * destructor frees it. A type without bodies leaves the definition null, and placePiece then makes
 * nothing. The factories at the end create the four types and tie them to their resource.
 */
#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "resources/ResourceEngine.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/EffectTypes.h"
#include "world/types/SpawnBlock.h"
#include "world/types/world_body_of.h"

#include <cstdlib>
#include <new>

namespace {

// The look of every effect: this entry of "system.rpk".
constexpr uint32_t kEffectLook = 3;

} // namespace

float world_random_unit() {
    return static_cast<float>(std::rand() & 0x7FFF) / 32767.0f;
}

EffectType::~EffectType() {
    // The pointer is read before release, since the handle no longer gives it afterwards. load
    // cleared BD_AUTODELETE, so freeing the definition falls to the type.
    BodyDefinition* shared = bodyDefinition();
    definition.release();
    if (shared != nullptr) {
        phys_world->destroyDefinition(shared);
    }
}

// The definition is made once and kept over unloads: live pieces may still
// ride on it, and a new one each load would leave the old one behind.
void EffectType::load() {
    ++loadCount;
    renderType.setId(res_engine.idInPackage("system.rpk", kEffectLook));
    if (bodyDefinition() == nullptr) {
        if (BodyDefinition* made = makeDefinition()) {
            made->flags &= ~BD_AUTODELETE;
            made->flags |= BD_EFFECT;
            definition.moveTo(made);
        }
    }
}

// unload sets the count back to 0, so the next call loads again but finds a definition made
// earlier still there.
void EffectType::loadOnce() {
    if (loadCount == 0) {
        load();
    }
}

BodyDefinition* EffectType::bodyDefinition() const {
    return definition.target() != nullptr ? definition.get<BodyDefinition>() : nullptr;
}

RigidBody* EffectType::placePiece(ResourceRef& object, ResourceRef& physics, ResourceRef& render,
                                  const ParticleSpawn& block, float spin, const char* alias) {
    BodyDefinition* shared = bodyDefinition();
    if (shared == nullptr || PhysicsRef::create(physics, object, shared, block.position,
                                                &block.rotation, nullptr) == 0) {
        return nullptr;
    }
    RigidBody* body = world_body_of(physics);
    if (body == nullptr) {
        return nullptr;
    }
    BodyState& state = body->state();
    state.velocity = block.velocity;
    Vector3 turn;
    // Maps a draw from [0, 1] to [-spin, spin]: with spin 4, a draw of 0.25 gives 0.25 * 2 * 4 - 4
    // = -2.
    turn.x = world_random_unit() * 2.0f * spin - spin;
    turn.y = world_random_unit() * 2.0f * spin - spin;
    turn.z = world_random_unit() * 2.0f * spin - spin;
    state.setAngularVelocity(turn);
    // A look that cannot be made leaves the body flying without one; the caller still gets the
    // body.
    if (RenderRef::create(render, object, renderType, alias) != 0) {
        RenderRef::setBoneMatrix4x4(render, RenderRef::getBoneId(render, "bone00"), &physics,
                                    nullptr);
    }
    return body;
}

namespace {

template <class Type>
GameType* make_effect(Resource* gameType) {
    auto* type = new (std::nothrow) Type;
    // A failed allocation is passed on as null.
    if (type != nullptr) {
        type->typeRef.bind(gameType);
    }
    return type;
}

} // namespace

GameType* world_make_particle_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    return make_effect<ParticleType>(gameType);
}

GameType* world_make_smoke_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    return make_effect<SmokeType>(gameType);
}

GameType* world_make_shell_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    return make_effect<ShellType>(gameType);
}

GameType* world_make_splash_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    return make_effect<SplashType>(gameType);
}
