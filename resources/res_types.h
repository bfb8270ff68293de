#pragma once

#include <cstdint>

// The vocabulary of resource records: type numbers (stored in records and in
// package entries) and flag bits, with the names texts use for them.

// Resource types. The number is the type id of a record.
enum ResourceType : uint32_t {
    UC_INVALID = 0, // no class; the root record "nulltype" has this type
    UC_IGAME = 1,
    UC_IPHYSICS = 2,
    UC_IRENDER = 3,
    UC_FORCEFX = 4, // no class
    UC_MESH = 5,
    UC_SOUND = 6,
    UC_TEXTURE = 7,
    UC_TGAME = 8,
    UC_TPHYSICSBODY = 9,
    UC_TPHYSICSCONSTRAINT = 10,
    UC_TPHYSICSPARTICLE = 11, // no class
    UC_TRCAMERA = 12,
    UC_TRLIGHT = 13,
    UC_TROBJECT = 14,
    UC_IRSPRITE = 15,  // no class
    UC_IRTEXT = 16,    // no class
    UC_IRHORIZON = 17, // no class
    UC_VIEWPORT = 18,
    UC_ANIMATION = 19,
    UC_TRMICROPHONE = 20,
    UC_SOUNDMIXER = 21,
};

constexpr uint32_t RES_TYPE_COUNT = 22;

// Resource flags: bit n is entry n of the flag name table.
enum ResourceFlag : uint32_t {
    RIF_INSTANCE = 1u << 0,
    RIF_PARENTCOMPATIBLE = 1u << 1,
    RIF_EXTERNALDATA = 1u << 2,
    RIF_REGISTEREDBYPARENT = 1u << 3,
    RIF_WORLDTREEROOT = 1u << 4,
    RIF_OBJECT = 1u << 5,
    RIF_WORLDTREELEAF = 1u << 6,
    RIF_NOTMOVING = 1u << 7,
    RIF_UPDATEABLE = 1u << 8,
    RIF_UNREPRODUCABLE = 1u << 9,
    RIF_INSTANTUPDATE = 1u << 10,
    RIF_ISOCCLUDER = 1u << 11,
    RIF_OBJINSHADOWFRUSTUM = 1u << 12,
    RIF_OBJINSHADOWREADY = 1u << 13,
    RIF_REGISTEREDUPDATE = 1u << 14,
    RIF_SOUNDINFRUSTUM = 1u << 15,
    RIF_SOUNDREADY = 1u << 16,
    RIF_MANUALREG = 1u << 17,
    RIF_ADDEDTOMESH = 1u << 18,
    RIF_LOADRECURSIVE = 1u << 19,
    RIF_SKINNED = 1u << 20,
    RIF_NOCOLLISION = 1u << 21,
    RIF_INVISIBLE = 1u << 22,
    RIF_LIGHTINFRUSTUM = 1u << 23,
    RIF_LIGHTREADY = 1u << 24,
    RIF_IN_LOAD_QUEUE = 1u << 25,
    RIF_IN_UPDATE_QUEUE = 1u << 26,
    RIF_READY = 1u << 27,
    RIF_UPDATECOLLISION = 1u << 28,
    RIF_UPDATEWTN = 1u << 29,
    RIF_INFRUSTUM = 1u << 30,
    RIF_DELETE = 1u << 31,
};

constexpr int RES_FLAG_COUNT = 32;

// "UC_INVALID" to "UC_SOUNDMIXER" by type number.
extern const char* const res_type_uc_names[RES_TYPE_COUNT];
// "RIF_INSTANCE" to "RIF_DELETE" by bit number.
extern const char* const res_flag_names[RES_FLAG_COUNT];

// The name texts use for a type: its UC_ name without the prefix ("INVALID",
// "IGAME", ...). A number outside the table gives the empty text.
const char* res_type_name(uint32_t type);
