/*
 * Holds the name tables for resource types and flags, and the lookup that turns a type number into
 * its short name.
 */
#include "resources/res_types.h"

// Indexed by type number, so the order must follow ResourceType. An entry too few would still
// compile and leave a null pointer at the end.
const char* const res_type_uc_names[RES_TYPE_COUNT] = {
    "UC_INVALID",
    "UC_IGAME",
    "UC_IPHYSICS",
    "UC_IRENDER",
    "UC_FORCEFX",
    "UC_MESH",
    "UC_SOUND",
    "UC_TEXTURE",
    "UC_TGAME",
    "UC_TPHYSICSBODY",
    "UC_TPHYSICSCONSTRAINT",
    "UC_TPHYSICSPARTICLE",
    "UC_TRCAMERA",
    "UC_TRLIGHT",
    "UC_TROBJECT",
    "UC_IRSPRITE",
    "UC_IRTEXT",
    "UC_IRHORIZON",
    "UC_VIEWPORT",
    "UC_ANIMATION",
    "UC_TRMICROPHONE",
    "UC_SOUNDMIXER",
};

// Entry n names bit n: the fourth entry, index 3, belongs to 1u << 3.
const char* const res_flag_names[RES_FLAG_COUNT] = {
    "RIF_INSTANCE",
    "RIF_PARENTCOMPATIBLE",
    "RIF_EXTERNALDATA",
    "RIF_REGISTEREDBYPARENT",
    "RIF_WORLDTREEROOT",
    "RIF_OBJECT",
    "RIF_WORLDTREELEAF",
    "RIF_NOTMOVING",
    "RIF_UPDATEABLE",
    "RIF_UNREPRODUCABLE",
    "RIF_INSTANTUPDATE",
    "RIF_ISOCCLUDER",
    "RIF_OBJINSHADOWFRUSTUM",
    "RIF_OBJINSHADOWREADY",
    "RIF_REGISTEREDUPDATE",
    "RIF_SOUNDINFRUSTUM",
    "RIF_SOUNDREADY",
    "RIF_MANUALREG",
    "RIF_ADDEDTOMESH",
    "RIF_LOADRECURSIVE",
    "RIF_SKINNED",
    "RIF_NOCOLLISION",
    "RIF_INVISIBLE",
    "RIF_LIGHTINFRUSTUM",
    "RIF_LIGHTREADY",
    "RIF_IN_LOAD_QUEUE",
    "RIF_IN_UPDATE_QUEUE",
    "RIF_READY",
    "RIF_UPDATECOLLISION",
    "RIF_UPDATEWTN",
    "RIF_INFRUSTUM",
    "RIF_DELETE",
};

const char* res_type_name(uint32_t type) {
    if (type >= RES_TYPE_COUNT) {
        return "";
    }
    // Skips the three characters "UC_"; the result points into the table's literal and must not be
    // freed.
    return res_type_uc_names[type] + 3;
}
