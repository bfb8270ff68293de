/*
 * Checks that the text lookup tables for resource types and flags stay in step with the numbers
 * that index them. Each type number is looked up through the function giving the bare name and the
 * array giving the prefixed one, and both are held to one expected list. A type number past the
 * end must give an empty string.
 */
#include "resources/res_types.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ResourceTypes, TextNamesAreTheTypeNamesWithoutTheirPrefix) {
    static const char* const names[RES_TYPE_COUNT] = {
        "INVALID",
        "IGAME",
        "IPHYSICS",
        "IRENDER",
        "FORCEFX",
        "MESH",
        "SOUND",
        "TEXTURE",
        "TGAME",
        "TPHYSICSBODY",
        "TPHYSICSCONSTRAINT",
        "TPHYSICSPARTICLE",
        "TRCAMERA",
        "TRLIGHT",
        "TROBJECT",
        "IRSPRITE",
        "IRTEXT",
        "IRHORIZON",
        "VIEWPORT",
        "ANIMATION",
        "TRMICROPHONE",
        "SOUNDMIXER",
    };
    for (uint32_t type = 0; type < RES_TYPE_COUNT; ++type) {
        EXPECT_STREQ(res_type_name(type), names[type]);
        EXPECT_EQ(std::string(res_type_uc_names[type]), std::string("UC_") + names[type]);
    }
    // The first number past the end and the largest 32-bit value cover both ends of the invalid
    // range.
    EXPECT_STREQ(res_type_name(RES_TYPE_COUNT), "");
    EXPECT_STREQ(res_type_name(0xFFFFFFFFu), "");
}

TEST(ResourceTypes, FlagNamesFollowTheirBits) {
    struct Row {
        uint32_t flag;
        const char* name;
    };
    static const Row rows[] = {
        {RIF_INSTANCE, "RIF_INSTANCE"},     {RIF_UNREPRODUCABLE, "RIF_UNREPRODUCABLE"},
        {RIF_ISOCCLUDER, "RIF_ISOCCLUDER"}, {RIF_IN_LOAD_QUEUE, "RIF_IN_LOAD_QUEUE"},
        {RIF_UPDATEWTN, "RIF_UPDATEWTN"},   {RIF_DELETE, "RIF_DELETE"},
    };
    for (const Row& row : rows) {
        // The table is indexed by bit position, so each row needs a flag with exactly one bit set:
        // 8 would look up entry 3.
        EXPECT_STREQ(res_flag_names[__builtin_ctz(row.flag)], row.name);
    }
}

} // namespace
