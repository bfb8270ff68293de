#include "resources/ResourcePackage.h"

#include "tests/resources/PackageFixture.h"

namespace {

struct IdRow {
    const char* package;
    uint32_t relative;
    uint32_t global;
};

} // namespace

// With system.rpk (index 0) naming shared.rpk (1), missing.rpk (no file) and
// extra.rpk (2), the engine holds 3 packages: an id into extra.rpk (h = 3,
// not below that count) is still translated, and ids into missing.rpk give 0
// rather than run-time ids. frontend.rpk (3) has one dependency, shared.rpk
// has none.
TEST_F(PackageFileTest, GlobalIdTranslatesThroughTheDependencyTable) {
    static const IdRow rows[] = {
        {"system.rpk", 0x00000000, 0},
        {"system.rpk", 0x00030000, 0},
        {"system.rpk", 0x00000005, 0x00000005},
        {"system.rpk", 0x0000FFFF, 0x0000FFFF},
        {"system.rpk", 0x00010002, 0x00010002},
        {"system.rpk", 0x00020001, 0},
        {"system.rpk", 0x00020080, 0},
        {"system.rpk", 0x00030001, 0x00020001},
        {"system.rpk", 0x00040001, 0},
        {"system.rpk", 0xFFFF0001, 0},
        {"shared.rpk", 0x00000002, 0x00010002},
        {"shared.rpk", 0x00010001, 0},
        {"frontend.rpk", 0x00000041, 0x00030041},
        {"frontend.rpk", 0x00010001, 0x00010001},
        {"frontend.rpk", 0x00020001, 0},
    };
    ResourcePackage* system = registered("system.rpk");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->open(), 2u);
    ASSERT_EQ(res_engine.packageCount(), 3);
    for (const IdRow& row : rows) {
        ResourcePackage* package = registered(row.package);
        ASSERT_NE(package, nullptr) << row.package;
        package->open();
        EXPECT_EQ(package->globalId(row.relative), row.global)
            << row.package << " " << std::hex << row.relative;
    }
    EXPECT_EQ(res_engine.packageCount(), 4);
}

TEST_F(PackageFileTest, TheDynamicPackageKeepsIds) {
    ResourcePackage* dynamic = res_engine.dynamicPackage();
    for (uint32_t id : {0u, 0x00000001u, 0x00030001u, 0xFFFF0080u}) {
        EXPECT_EQ(dynamic->globalId(id), id);
    }
}

// A dependency's package comes back opened; one without a file gives null,
// never the dynamic package behind index 0xFFFF.
TEST_F(PackageFileTest, DependencyPackageOpensTheDependency) {
    ResourcePackage* system = registered("system.rpk");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->open(), 2u);
    ResourcePackage* extra = system->dependencyPackage(3);
    ASSERT_NE(extra, nullptr);
    EXPECT_STREQ(extra->fileName, "extra.rpk");
    EXPECT_EQ(extra->state, 2u);
    EXPECT_EQ(system->dependencyPackage(1), res_engine.packageOf(1u << 16));
    EXPECT_EQ(system->dependencyPackage(2), nullptr);
    EXPECT_EQ(res_engine.packageOf(RES_NO_PACKAGE << 16), res_engine.dynamicPackage());
    EXPECT_EQ(system->dependencyPackage(4), nullptr);
    EXPECT_EQ(system->dependencyPackage(0), system);
}
