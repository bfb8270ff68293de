#include "resources/ResourceFactory.h"

#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/res_types.h"

namespace {

// Types whose classes are not here yet stay empty until their code is.
ResourceFactory factories[RES_TYPE_COUNT] = {
    nullptr,                    // INVALID
    res_make_game_instance,     // IGAME
    res_make_physics_instance,  // IPHYSICS
    nullptr,                    // IRENDER
    nullptr,                    // FORCEFX
    nullptr,                    // MESH
    nullptr,                    // SOUND
    nullptr,                    // TEXTURE
    res_make_game_type,         // TGAME
    res_make_physics_body_type, // TPHYSICSBODY
    nullptr,                    // TPHYSICSCONSTRAINT
    nullptr,                    // TPHYSICSPARTICLE
    nullptr,                    // TRCAMERA
    nullptr,                    // TRLIGHT
    nullptr,                    // TROBJECT
    nullptr,                    // IRSPRITE
    nullptr,                    // IRTEXT
    nullptr,                    // IRHORIZON
    nullptr,                    // VIEWPORT
    nullptr,                    // ANIMATION
    nullptr,                    // TRMICROPHONE
    nullptr,                    // SOUNDMIXER
};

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

ResourceFactory res_type_factory(uint32_t type) {
    return has_class(type) ? factories[type] : nullptr;
}

int res_set_type_factory(uint32_t type, ResourceFactory factory) {
    if (!has_class(type)) {
        return -1;
    }
    factories[type] = factory;
    return 0;
}
