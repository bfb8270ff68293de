/*
 * Checks how the engine numbers packages. Registering a name gives it the next free index, which
 * becomes the upper 16 bits of the package's global ids; the package stays CLOSED until something
 * needs its records. The first tests use empty files in a fresh WorkFolder, because registration
 * wants an existing file but accepts one without content. The PackageFileTest cases use real
 * packages and go on to opening, lookup by id and the translation of package-relative ids.
 */
#include "resources/ResourceEngine.h"

#include "platform/sys_file.h"
#include "resources/Resource.h"
#include "tests/resources/PackageFixture.h"
#include "tests/resources/ResourceTestEngine.h"
#include "tests/support/WorkFolder.h"

#include <fstream>
#include <string>

namespace {

using PackageTest = ResourceTest;

// Opening the stream already creates the file, empty, which is enough for registerPackage.
void touch_file(const std::string& name) {
    std::ofstream(name, std::ios::binary).flush();
}

TEST_F(PackageTest, NamesAreRegisteredOnceWhateverTheirLetterCase) {
    WorkFolder folder;
    touch_file("system.rpk");
    touch_file("frontend.rpk");
    EXPECT_EQ(res_engine.registerPackage("system.rpk"), 0u);
    EXPECT_EQ(res_engine.registerPackage("frontend.rpk"), 1u);
    EXPECT_EQ(res_engine.registerPackage("SYSTEM.RPK"), 0u);
    EXPECT_EQ(res_engine.registerPackage("FrontEnd.rpk"), 1u);
    EXPECT_EQ(res_engine.packageCount(), 2);
    ResourcePackage* package = res_engine.packageAt(1);
    ASSERT_NE(package, nullptr);
    // The spelling of the first registration stays; the later "FrontEnd.rpk" only found it.
    EXPECT_STREQ(package->fileName, "frontend.rpk");
    EXPECT_EQ(package->engineIndex, 1u);
    EXPECT_EQ(package->state, ResourcePackage::CLOSED);
    EXPECT_EQ(res_engine.packageAt(2), nullptr);
    EXPECT_EQ(res_engine.packageOf(0x00020005), nullptr); // index 2 is not registered
    // The upper half 0xFFFF is the dynamic package's own index, so this resolves without any
    // registration.
    EXPECT_EQ(res_engine.packageOf(0xFFFF0080), res_engine.dynamicPackage());
}

TEST_F(PackageTest, MissingFilesLongNamesAndAFullTableAreRefused) {
    WorkFolder folder;
    EXPECT_EQ(res_engine.registerPackage("missing.rpk"), RES_NO_PACKAGE);
    EXPECT_EQ(res_engine.registerPackage(nullptr), RES_NO_PACKAGE);
    EXPECT_EQ(res_engine.packageCount(), 0);

    // 63 characters fit the name table, 64 would be cut to another name.
    std::string fits = std::string(59, 'p') + ".rpk";
    // 60 + 4 = 64 characters. The file is created too, so that the refusal comes from the length
    // and not from a missing file.
    std::string tooLong = std::string(60, 'p') + ".rpk";
    touch_file(fits);
    touch_file(tooLong);
    EXPECT_EQ(res_engine.registerPackage(fits.c_str()), 0u);
    EXPECT_EQ(res_engine.registerPackage(tooLong.c_str()), RES_NO_PACKAGE);
    std::string huge(300, 'q');
    EXPECT_EQ(res_engine.registerPackage(huge.c_str()), RES_NO_PACKAGE);
    // Only the 63-character name took an index; a refused name uses none up.
    EXPECT_EQ(res_engine.packageCount(), 1);

    // Index 0 is taken by the name above, so starting at 1 makes the number in each name equal its
    // index.
    for (int i = 1; i < RES_PACKAGE_COUNT; ++i) {
        std::string name = "p" + std::to_string(i) + ".rpk";
        touch_file(name);
        ASSERT_EQ(res_engine.registerPackage(name.c_str()), static_cast<uint32_t>(i));
    }
    // The file exists and its name is short, which leaves the full table as the reason for the
    // refusal.
    touch_file("one_more.rpk");
    EXPECT_EQ(res_engine.registerPackage("one_more.rpk"), RES_NO_PACKAGE);
    EXPECT_EQ(res_engine.registerPackage("P255.RPK"), 255u); // known names still answer
    EXPECT_EQ(res_engine.packageCount(), RES_PACKAGE_COUNT);
}

} // namespace

// packageOf opens what it gives; a registered package whose file went away
// gives null.
TEST_F(PackageFileTest, PackageOfOpensThePackage) {
    ASSERT_EQ(res_engine.registerPackage("shared.rpk"), 0u);
    ASSERT_EQ(res_engine.registerPackage("extra.rpk"), 1u);
    ResourcePackage* shared = res_engine.packageOf(0x00000001);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->state, ResourcePackage::OPEN);
    EXPECT_EQ(records_of(0).size(), 3u);
    // The package keeps its index, but the open that packageOf attempts now fails and leaves it
    // CLOSED.
    sys_file_delete("extra.rpk");
    EXPECT_EQ(res_engine.packageOf(0x00010001), nullptr);
    EXPECT_EQ(res_engine.packageAt(1)->state, ResourcePackage::CLOSED);
}

TEST_F(PackageFileTest, GetByIdOpensAClosedRegisteredPackageFirst) {
    ASSERT_EQ(res_engine.registerPackage("shared.rpk"), 0u);
    EXPECT_EQ(res_engine.packageAt(0)->state, ResourcePackage::CLOSED);
    // find searches only records already in the tree and opens nothing, so it misses here where
    // getById succeeds.
    EXPECT_EQ(res_engine.find(0x00000001, UC_TGAME), nullptr);
    Resource* shared = res_engine.getById(0x00000001, UC_TGAME);
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(shared->alias, "Shared");
    EXPECT_EQ(res_engine.packageAt(0)->state, ResourcePackage::OPEN);
}

struct IdInPackageRow {
    const char* name;
    uint32_t relative;
    uint32_t id;
};

// system.rpk takes index 0 and registers shared.rpk (1) and extra.rpk (2), so
// frontend.rpk is 3.
TEST_F(PackageFileTest, IdInPackageRegistersOpensAndTranslates) {
    // The first row must stay first, as it fixes the indexes. 65 is 0x41, so in frontend.rpk (3)
    // it gives 0x00030041. In 0x10001 the upper half 1 means the first dependency, shared.rpk (1),
    // giving 0x00010001. There is no second dependency for 0x20001, and low bits of 0 name no
    // record, so both give 0.
    static const IdInPackageRow rows[] = {
        {"system.rpk", 1, 0x00000001},
        {"frontend.rpk", 65, 0x00030041},
        {"FRONTEND.RPK", 0x10001, 0x00010001},
        {"frontend.rpk", 0x20001, 0},
        {"frontend.rpk", 0, 0},
        {"nothere.rpk", 65, 0},
    };
    for (const IdInPackageRow& row : rows) {
        EXPECT_EQ(res_engine.idInPackage(row.name, row.relative), row.id)
            << row.name << " " << row.relative;
    }
    EXPECT_EQ(res_engine.packageAt(3)->state, ResourcePackage::OPEN);
    // The refused "nothere.rpk" has not taken an index.
    EXPECT_EQ(res_engine.packageCount(), 4);
    Resource* gameInit = res_engine.getById(0x00030041, 0);
    ASSERT_NE(gameInit, nullptr);
    EXPECT_STREQ(gameInit->alias, "GameInit");
}
