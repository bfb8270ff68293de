/*
 * Maps the names of native game types to the factories that make them. Creation looks up the row
 * by name, calls its factory and binds the new type to its resource. The table is shared and
 * writable, so a factory has to be put in before the first type of that name is created; types
 * that already exist keep what they have.
 */
#include "world/world_native_types.h"

#include "resources/Resource.h"
#include "world/GameType.h"
#include "world/types/BulletType.h"
#include "world/types/ButtonType.h"
#include "world/types/CameraType.h"
#include "world/types/CheckpointType.h"
#include "world/types/CursorType.h"
#include "world/types/EffectTypes.h"
#include "world/types/ExplosionType.h"
#include "world/types/GroundType.h"
#include "world/types/InvitemType.h"
#include "world/types/ObjectType.h"
#include "world/types/PlayerType.h"
#include "world/types/SkyType.h"
#include "world/types/TriggerType.h"
#include "world/types/WaterType.h"

namespace {

// Fills the rows without a type of their own, so that a row can be called like the others and
// answers null.
GameType* not_built(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return nullptr;
}

// Folds only A to Z, independent of the locale: "SkyDome" equals "skydome". "car" and "cart"
// differ where the terminator meets the 't', so neither text is read past its end.
bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) {
            return false;
        }
        if (x == '\0') {
            return true;
        }
    }
}

// The rows' factories of the types built in this folder.
constexpr NativeTypeFactory player_type = world_make_player_type;

NativeTypeRow* find_row(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (NativeTypeRow& row : world_native_types) {
        if (same_name(row.name, name)) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

// The count must match the rows: a larger one would leave rows with a null name, which same_name
// would read through.
NativeTypeRow world_native_types[WORLD_NATIVE_TYPE_COUNT] = {
    {"ground", world_make_ground_type},
    {"camera", world_make_camera_type},
    {"object", world_make_object_type},
    {"shell", world_make_shell_type},
    {"particle", world_make_particle_type},
    {"smoke", world_make_smoke_type},
    {"car", not_built},
    {"part", not_built},
    {"human", not_built},
    {"sun", world_make_sun_type},
    {"skydome", world_make_skydome_type},
    {"animal", not_built},
    {"trigger", world_make_trigger_type},
    {"player", player_type},
    {"checkpoint", world_make_checkpoint_type},
    {"splash", world_make_splash_type},
    {"bullet", world_make_bullet_type},
    {"water", world_make_water_type},
    {"explosion", world_make_explosion_type},
    {"button", world_make_button_type},
    {"invitem", world_make_invitem_type},
    {"cursor", world_make_cursor_type},
    {"bot", not_built},
    {"road", not_built},
    {"walk", not_built},
    {"trlight", not_built},
    {"ped", not_built},
    {"building", not_built},
};

GameType* world_create_native_type(const char* name, const char* parameters, Resource* gameType) {
    NativeTypeRow* row = find_row(name);
    if (row == nullptr || row->factory == nullptr) {
        return nullptr;
    }
    // Factories get an empty text in place of null, so they can read parameters without a test.
    GameType* type = row->factory(parameters != nullptr ? parameters : "", gameType);
    if (type != nullptr) {
        // The handle is bound only after the factory returns, so a factory that needs the resource
        // must use its gameType argument.
        type->typeRef.bind(gameType);
    }
    return type;
}

int world_set_native_factory(const char* name, NativeTypeFactory factory) {
    NativeTypeRow* row = find_row(name);
    if (row == nullptr) {
        return 0;
    }
    // A null factory puts the row back to not_built; the name stays known, but creation answers
    // null again.
    row->factory = factory != nullptr ? factory : not_built;
    return 1;
}
