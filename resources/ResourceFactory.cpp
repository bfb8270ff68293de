#include "resources/ResourceFactory.h"

#include "resources/res_types.h"

namespace {

ResourceFactory factories[RES_TYPE_COUNT] = {};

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
