/*
 * Carries creation parameters from the code that spawns an object to the type that creates it, as
 * a token written into a short text. The sender's block gets a token, the text "@N" goes through
 * the ordinary creation call, and the receiving type turns it back into a block with
 * world_read_spawn. Source and destination are both reduced to a table of field pointers, so
 * blocks of different kinds can be copied into each other field by field. The token has to be live
 * while the receiver reads, and is dropped once the creation call is over.
 */
#include "world/types/SpawnBlock.h"

#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/res_create.h"

namespace {

// Room for "@" and a token.
constexpr int kSpawnTextSize = 16;

// The fields of a block, each null when its kind has none.
struct SpawnFields {
    Vector3* position = nullptr;
    Vector3* velocity = nullptr;
    Vector3* impulse = nullptr;
    Matrix3* rotation = nullptr;
    ResourceRef* shooter = nullptr;
    ResourceRef* target = nullptr;
    int32_t* count = nullptr;
    uint32_t* colour = nullptr;
};

// The block a creation text names, or null.
SpawnHeader* named_block(const char* params) {
    int token = 0;
    // The at sign marks a block text: "@17" gives token 17, while "17", "@" and a null text give
    // no block.
    if (params == nullptr || params[0] != '@' || sys_sscanf(params + 1, "%d", &token) != 1) {
        return nullptr;
    }
    // The cast relies on the token having been made from the address of a block's header, as
    // world_create_from_spawn does.
    return static_cast<SpawnHeader*>(sys_token_get(token, TOKEN_SPAWN));
}

// The fields of the block head begins; all null for none, or a head whose
// kind and size do not agree.
SpawnFields fields_of(SpawnHeader* head) {
    SpawnFields fields;
    if (head == nullptr) {
        return fields;
    }
    // The header is the first member of each block, so its address also serves as the block's.
    // Kind and size must both match before the cast, or a field pointer could reach past the end
    // of a smaller block.
    if (head->kind == SPAWN_EFFECT && head->size == static_cast<int32_t>(sizeof(EffectSpawn))) {
        auto* block = reinterpret_cast<EffectSpawn*>(head);
        fields.position = &block->position;
        fields.velocity = &block->velocity;
        fields.rotation = &block->rotation;
    } else if (head->kind == SPAWN_BULLET &&
               head->size == static_cast<int32_t>(sizeof(BulletSpawn))) {
        auto* block = reinterpret_cast<BulletSpawn*>(head);
        fields.position = &block->position;
        fields.velocity = &block->velocity;
        fields.impulse = &block->impulse;
        fields.rotation = &block->rotation;
        fields.shooter = &block->shooter;
        fields.target = &block->target;
    } else if (head->kind == SPAWN_PARTICLE &&
               head->size == static_cast<int32_t>(sizeof(ParticleSpawn))) {
        auto* block = reinterpret_cast<ParticleSpawn*>(head);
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
void take(Value* out, const Value* from) {
    if (out != nullptr && from != nullptr) {
        *out = *from;
    }
}

// Preferred over the template for handles, because a plain function wins an equally good match.
// Without it the template would copy handles with operator= instead of assign.
void take(ResourceRef* out, const ResourceRef* from) {
    if (out != nullptr && from != nullptr) {
        out->assign(*from);
    }
}

// Every field into has that from has too.
void copy_fields(const SpawnFields& from, const SpawnFields& into) {
    // A field missing on either side is skipped. A bullet block read into an EffectSpawn therefore
    // passes on position, velocity and rotation, and its impulse and handles are left behind.
    take(into.position, from.position);
    take(into.velocity, from.velocity);
    take(into.impulse, from.impulse);
    take(into.rotation, from.rotation);
    take(into.shooter, from.shooter);
    take(into.target, from.target);
    take(into.count, from.count);
    take(into.colour, from.colour);
}

void set_defaults(SpawnHeader& header, int32_t kind, int32_t size, Vector3& position,
                  Vector3& velocity, Matrix3& rotation) {
    // Kind and size are needed on the receiving block as well: fields_of checks them there too,
    // and would give no fields to copy into if they were unset.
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

// Count and colour exist only in this kind, so reading an effect or bullet block leaves them at
// these values.
ParticleSpawn::ParticleSpawn() : count(0), colour(0xFFFFFFFFu) {
    set_defaults(header, SPAWN_PARTICLE, static_cast<int32_t>(sizeof(ParticleSpawn)), position,
                 velocity, rotation);
    impulse.setZero();
}

void world_read_spawn(const char* params, EffectSpawn& out) {
    copy_fields(fields_of(named_block(params)), fields_of(&out.header));
}

void world_read_spawn(const char* params, BulletSpawn& out) {
    copy_fields(fields_of(named_block(params)), fields_of(&out.header));
}

void world_read_spawn(const char* params, ParticleSpawn& out) {
    copy_fields(fields_of(named_block(params)), fields_of(&out.header));
}

// The block stays the caller's and may live on the stack, since the text naming it is of use only
// during the creation call. A receiver that needs the values later has to copy them.
Resource* world_create_from_spawn(ResourceRef& parent, ResourceRef& type, SpawnHeader& block,
                                  const char* alias) {
    char text[kSpawnTextSize];
    // The longest int takes 11 characters, so with the at sign and the terminator 13 of the 16
    // bytes are used at most.
    sys_snprintf(text, kSpawnTextSize, "@%d", sys_token_of(&block, TOKEN_SPAWN));
    Resource* made = res_create_game_instance(parent, type, text, alias);
    // Dropped whether or not an object was made, so no token outlives the block it points to.
    sys_token_drop(&block);
    return made;
}
