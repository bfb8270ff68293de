/*
 * Parses short part descriptions and checks the fields their keywords leave on a PartType, both
 * with full arguments and with numbers missing. A test builds its type with fromText, which
 * returns it already marked loaded. Guarded keywords ignore a loaded type, so a line run
 * afterwards through sys_cfg_parse_line shows whether its handler checks that flag.
 */
#include "vehicles/part_keywords.h"

#include "platform/sys_cfg.h"
#include "tests/vehicles/PartTypeTest.h"

#include <string>

namespace {

using PartKeywords = PartTypeTest;

TEST_F(PartKeywords, LooksAreNamedByPackageIdsAndTheLogoByItsGlobalId) {
    // Mesh and texture numbers are resolved through the package, so 42 becomes packageId(42),
    // while the logo's 5 is stored as it stands.
    PartType* type = fromText("category 6\nmesh 42\ntexture 41\nlogo 5\n");
    EXPECT_EQ(type->category, 6);
    EXPECT_EQ(type->mesh.id(), packageId(42));
    EXPECT_EQ(type->texture.id(), packageId(41));
    EXPECT_EQ(type->logo.id(), 5u);
    // Without a number each keeps what it had.
    PartType* bare = fromText("logo 5\nlogo\nmesh 42\nmesh\n");
    EXPECT_EQ(bare->logo.id(), 5u);
    EXPECT_EQ(bare->mesh.id(), packageId(42));
}

struct DamageRow {
    const char* text;
    float damageFactor;
    float wearLife;
};

TEST_F(PartKeywords, DamageAndInternalDamage) {
    // A factor of 1 and a wear life of 1e7 are what an untouched type holds, so the rows also show
    // that neither keyword disturbs the other's field. A bare "damage" writes 0 instead of keeping
    // 1, whereas a bare "intdamage" keeps the earlier 5000.
    static const DamageRow rows[] = {
        {"damage 2\n", 2.0f, 1e7f},
        {"damage 2.5 99\n", 2.5f, 1e7f},
        {"damage\n", 0.0f, 1e7f},
        {"intdamage 5000\n", 1.0f, 5000.0f},
        {"intdamage 5000\nintdamage\n", 1.0f, 5000.0f},
    };
    for (const DamageRow& row : rows) {
        SCOPED_TRACE(row.text);
        PartType* type = fromText(row.text);
        EXPECT_EQ(type->damageFactor, row.damageFactor);
        EXPECT_EQ(type->wearLife, row.wearLife);
    }
}

TEST_F(PartKeywords, AMaterialLineSetsTheImpactEffectAndBothSounds) {
    // These two are the fallbacks of a bare "material" line. The hit sound has no fallback and
    // ends up as id 0.
    uint32_t crash = res_engine.idInPackage("sound.rpk", 11);
    uint32_t splash = res_engine.idInPackage("system.rpk", 3);
    PartType* full = fromText("material 3 11 12\n");
    EXPECT_EQ(full->material.impactEffect.id(), 3u); // a global id
    EXPECT_EQ(full->material.hitSound.id(), packageId(11));
    EXPECT_EQ(full->material.collisionSound.id(), packageId(12));
    PartType* bare = fromText("material\n");
    EXPECT_EQ(bare->material.impactEffect.id(), splash);
    EXPECT_EQ(bare->material.hitSound.id(), 0u);
    EXPECT_EQ(bare->material.collisionSound.id(), crash);
    // Not guarded.
    full->loaded = 1;
    // With loaded set, a handler that checked the flag would leave the effect at 3 instead of 8.
    sys_cfg_parse_line("material 8", car_part_keywords, full);
    EXPECT_EQ(full->material.impactEffect.id(), 8u);
}

TEST_F(PartKeywords, AWingStoresItsSeventhValueNegatedAndDefaultsItsTenthToOne) {
    PartType* full = fromText("wing 1 1 2 3 4 5 6 7 8 9 10 11 12\n");
    EXPECT_EQ(full->wing.kind, 1);
    // The first number after "wing" is the kind, so the stored values start at the second. The
    // seventh of them, index 6, turns from 7 into -7.
    static const float stored[] = {1, 2, 3, 4, 5, 6, -7, 8, 9, 10, 11, 12};
    for (int i = 0; i < CAR_WING_VALUE_COUNT; ++i) {
        EXPECT_EQ(full->wing.values[i], stored[i]) << i;
    }
    // With two values given the rest are filled in: index 9 gets 1, and index 6 compares equal to
    // 0 even if the negation makes it -0.
    PartType* part = fromText("wing 2 1 2\n");
    EXPECT_EQ(part->wing.kind, 2);
    EXPECT_EQ(part->wing.values[1], 2.0f);
    EXPECT_EQ(part->wing.values[6], 0.0f);
    EXPECT_EQ(part->wing.values[9], 1.0f);
    EXPECT_EQ(part->wing.values[11], 0.0f);
}

// Stiffness and damping both take the third number; a third rollbar is
// ignored; missing wheel numbers bind no wheel (-1).
TEST_F(PartKeywords, RollbarsTakeOneStiffnessForBothValuesUpToTwo) {
    // The first line has no third number, so 10000 serves as both stiffness and damping. In the
    // second line the 40 reaches neither value.
    PartType* type = fromText("rollbar 0 1\nrollbar 2 3 300 40\nrollbar 4 5 1 1\n");
    ASSERT_EQ(type->rollbarCount, 2);
    EXPECT_EQ(type->rollbars[0].wheelA, 0);
    EXPECT_EQ(type->rollbars[0].wheelB, 1);
    EXPECT_EQ(type->rollbars[0].stiffness, 10000.0f);
    EXPECT_EQ(type->rollbars[0].damping, 10000.0f);
    EXPECT_EQ(type->rollbars[1].wheelA, 2);
    EXPECT_EQ(type->rollbars[1].stiffness, 300.0f);
    EXPECT_EQ(type->rollbars[1].damping, 300.0f);
    PartType* bare = fromText("rollbar\n");
    EXPECT_EQ(bare->rollbars[0].wheelA, -1);
    EXPECT_EQ(bare->rollbars[0].wheelB, -1);
}

TEST_F(PartKeywords, SkinnedTakesTheBoneOffset) {
    PartType* type = fromText("skinned 0.1 0.2\n");
    EXPECT_EQ(type->skinned, 1);
    EXPECT_EQ(type->skinOffset.x, 0.1f);
    EXPECT_EQ(type->skinOffset.y, 0.2f);
    EXPECT_EQ(type->skinOffset.z, 0.0f);
}

TEST_F(PartKeywords, GuardedKeywordsDoNothingWhileTheTypeIsLoaded) {
    PartType* type = fromText("");
    // The checks below mean something just when the flag is set, so the test stops here otherwise.
    ASSERT_EQ(type->loaded, 1);
    // The numbers differ from the untouched values checked below, so a handler that ignored the
    // flag would show up. "material" is left out because it works on a loaded type too.
    for (const char* line : {"category 6", "mesh 42", "texture 41", "logo 5", "damage 3",
                             "intdamage 5", "wing 1 1", "rollbar 0 1", "skinned 1 1 1"}) {
        sys_cfg_parse_line(line, car_part_keywords, type);
    }
    EXPECT_EQ(type->category, 0);
    EXPECT_EQ(type->mesh.id(), 0u);
    EXPECT_EQ(type->texture.id(), 0u);
    EXPECT_EQ(type->logo.id(), 0u);
    EXPECT_EQ(type->damageFactor, 1.0f);
    EXPECT_EQ(type->wearLife, 1e7f);
    EXPECT_EQ(type->wing.kind, 0);
    EXPECT_EQ(type->rollbarCount, 0);
    EXPECT_EQ(type->skinned, 0);
}

} // namespace
