#include "tools/rpkwrite/rpk_names.h"

#include <cctype>
#include <cstring>

const char* const rpk_type_names[RPK_TYPE_COUNT] = {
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

const char* const rpk_flag_names[RPK_FLAG_COUNT] = {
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

namespace {

bool same_without_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// Index of name in table, matched with or without the prefix.
int find_name(const char* const* table, int count, const char* prefix, const char* name) {
    std::size_t prefixLength = std::strlen(prefix);
    for (int i = 0; i < count; ++i) {
        if (same_without_case(table[i], name) || same_without_case(table[i] + prefixLength, name))
            return i;
    }
    return -1;
}

} // namespace

int rpk_type_of(const char* name) {
    return find_name(rpk_type_names, RPK_TYPE_COUNT, "UC_", name);
}

int rpk_flag_of(const char* name) {
    return find_name(rpk_flag_names, RPK_FLAG_COUNT, "RIF_", name);
}
