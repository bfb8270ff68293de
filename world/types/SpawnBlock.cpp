#include "world/types/SpawnBlock.h"

#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/res_create.h"

namespace {

// Room for "@" and a token.
constexpr int kSpawnTextSize = 16;

// The fields a block holds, each null when its kind has none.
struct SpawnFields {
    const Vector3* position = nullptr;
    const Vector3* velocity = nullptr;
    const Vector3* impulse = nullptr;
    const Matrix3* rotation = nullptr;
    const ResourceRef* shooter = nullptr;
    const ResourceRef* target = nullptr;
    const int32_t* count = nullptr;
    const uint32_t* colour = nullptr;
};

// The block a creation text names, or null.
const SpawnHeader* named_block(const char* params) {
    int token = 0;
    if (params == nullptr || params[0] != '@' || sys_sscanf(params + 1, "%d", &token) != 1) {
        return nullptr;
    }
    return static_cast<const SpawnHeader*>(sys_token_get(token, TOKEN_SPAWN));
}

// The fields of the block params names; all null when it names none, or a
// head whose kind and size do not agree.
SpawnFields fields_of(const char* params) {
    SpawnFields fields;
    const SpawnHeader* head = named_block(params);
    if (head == nullptr) {
        return fields;
    }
    if (head->kind == SPAWN_EFFECT && head->size == static_cast<int32_t>(sizeof(EffectSpawn))) {
        const auto* block = reinterpret_cast<const EffectSpawn*>(head);
        fields.position = &block->position;
        fields.velocity = &block->velocity;
        fields.rotation = &block->rotation;
    } else if (head->kind == SPAWN_BULLET &&
               head->size == static_cast<int32_t>(sizeof(BulletSpawn))) {
        const auto* block = reinterpret_cast<const BulletSpawn*>(head);
        fields.position = &block->position;
        fields.velocity = &block->velocity;
        fields.impulse = &block->impulse;
        fields.rotation = &block->rotation;
        fields.shooter = &block->shooter;
        fields.target = &block->target;
    } else if (head->kind == SPAWN_PARTICLE &&
               head->size == static_cast<int32_t>(sizeof(ParticleSpawn))) {
        const auto* block = reinterpret_cast<const ParticleSpawn*>(head);
        fields.position = &block->position;
        fields.velocity = &block->velocity;
        fields.impulse = &block->impulse;
        fields.rotation = &block->rotation;
        fields.count = &block->count;
        fields.colour = &block->colour;
    }
    return fields;
}

template <typename Value>
void take(Value& out, const Value* from) {
    if (from != nullptr) {
        out = *from;
    }
}

void take(ResourceRef& out, const ResourceRef* from) {
    if (from != nullptr) {
        out.assign(*from);
    }
}

void set_defaults(SpawnHeader& header, int32_t kind, int32_t size, Vector3& position,
                  Vector3& velocity, Matrix3& rotation) {
    header.kind = kind;
    header.size = size;
    position.setZero();
    velocity.setZero();
    rotation.setIdentity();
}

} // namespace

EffectSpawn::EffectSpawn() {
    set_defaults(header, SPAWN_EFFECT, static_cast<int32_t>(sizeof(EffectSpawn)), position,
                 velocity, rotation);
}

BulletSpawn::BulletSpawn() {
    set_defaults(header, SPAWN_BULLET, static_cast<int32_t>(sizeof(BulletSpawn)), position,
                 velocity, rotation);
    impulse.setZero();
}

ParticleSpawn::ParticleSpawn() : count(0), colour(0xFFFFFFFFu) {
    set_defaults(header, SPAWN_PARTICLE, static_cast<int32_t>(sizeof(ParticleSpawn)), position,
                 velocity, rotation);
    impulse.setZero();
}

void world_read_spawn(const char* params, EffectSpawn& out) {
    SpawnFields from = fields_of(params);
    take(out.position, from.position);
    take(out.velocity, from.velocity);
    take(out.rotation, from.rotation);
}

void world_read_spawn(const char* params, BulletSpawn& out) {
    SpawnFields from = fields_of(params);
    take(out.position, from.position);
    take(out.velocity, from.velocity);
    take(out.impulse, from.impulse);
    take(out.rotation, from.rotation);
    take(out.shooter, from.shooter);
    take(out.target, from.target);
}

void world_read_spawn(const char* params, ParticleSpawn& out) {
    SpawnFields from = fields_of(params);
    take(out.position, from.position);
    take(out.velocity, from.velocity);
    take(out.impulse, from.impulse);
    take(out.rotation, from.rotation);
    take(out.count, from.count);
    take(out.colour, from.colour);
}

Resource* world_create_from_spawn(ResourceRef& parent, ResourceRef& type, SpawnHeader& block,
                                  const char* alias) {
    char text[kSpawnTextSize];
    sys_snprintf(text, kSpawnTextSize, "@%d", sys_token_of(&block, TOKEN_SPAWN));
    Resource* made = res_create_game_instance(parent, type, text, alias);
    sys_token_drop(&block);
    return made;
}
