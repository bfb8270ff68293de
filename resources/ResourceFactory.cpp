/*
 * Holds the table that turns a resource type number into the function that makes its record. The
 * engine's construct asks res_type_factory for the entry, and res_set_type_factory replaces it.
 * Both go through has_class first, so a number outside the table is never used as an index.
 */
#include "resources/ResourceFactory.h"

#include "resources/AnimationResource.h"
#include "resources/CameraTypeResource.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/LightTypeResource.h"
#include "resources/MeshResource.h"
#include "resources/MicrophoneTypeResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "resources/PhysicsConstraintTypeResource.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/SoundMixerResource.h"
#include "resources/SoundResource.h"
#include "resources/TextureResource.h"
#include "resources/ViewportResource.h"
#include "resources/res_types.h"

namespace {

// Types whose classes are not here yet stay empty until their code is.
ResourceFactory factories[RES_TYPE_COUNT] = {
    nullptr,                          // INVALID
    res_make_game_instance,           // IGAME
    res_make_physics_instance,        // IPHYSICS
    res_make_render_instance,         // IRENDER
    nullptr,                          // FORCEFX
    res_make_mesh,                    // MESH
    res_make_sound,                   // SOUND
    res_make_texture,                 // TEXTURE
    res_make_game_type,               // TGAME
    res_make_physics_body_type,       // TPHYSICSBODY
    res_make_physics_constraint_type, // TPHYSICSCONSTRAINT
    nullptr,                          // TPHYSICSPARTICLE
    res_make_camera_type,             // TRCAMERA
    res_make_light_type,              // TRLIGHT
    res_make_object_type,             // TROBJECT
    nullptr,                          // IRSPRITE
    nullptr,                          // IRTEXT
    nullptr,                          // IRHORIZON
    res_make_viewport,                // VIEWPORT
    res_make_animation,               // ANIMATION
    res_make_microphone_type,         // TRMICROPHONE
    res_make_sound_mixer,             // SOUNDMIXER
};

// The types named here are the ones with an empty entry in the table above, so giving one of them
// a factory means changing both places. The default case is the range check: a number equal to
// RES_TYPE_COUNT is already refused.
bool has_class(uint32_t type) {
    switch (type) {
    case UC_INVALID:
    case UC_FORCEFX:
    case UC_TPHYSICSPARTICLE:
    case UC_IRSPRITE:
    case UC_IRTEXT:
    case UC_IRHORIZON:
        return false;
    default:
        return type < RES_TYPE_COUNT;
    }
}

} // namespace

// Can be null for a type that has a class too, once res_set_type_factory has stored null, so
// callers must test the result.
ResourceFactory res_type_factory(uint32_t type) {
    return has_class(type) ? factories[type] : nullptr;
}

int res_set_type_factory(uint32_t type, ResourceFactory factory) {
    if (!has_class(type)) {
        return -1;
    }
    // Takes effect from the next res_type_factory call; records already made are not touched. The
    // previous factory is not returned, so a caller who wants to restore it must fetch it first.
    factories[type] = factory;
    return 0;
}
