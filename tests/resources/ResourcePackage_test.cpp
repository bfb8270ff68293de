/*
 * Closes one package directly, leaves the other to the engine's shutdown, then searches the
 * working directory for .kxd files.
 */
#include "resources/ResourcePackage.h"

#include "tests/resources/PackageFixture.h"

// The id map is never filled: closing the packages writes no side file.
TEST_F(PackageFileTest, ClosingWritesNoSideFile) {
    for (const char* name : {"system.rpk", "frontend.rpk"}) {
        ResourcePackage* package = registered(name);
        ASSERT_NE(package, nullptr);
        ASSERT_EQ(package->open(), 2u);
    }
    ResourcePackage* frontend = res_engine.packageAt(3);
    ASSERT_NE(frontend, nullptr);
    frontend->close();
    // A closed package keeps no index, name or dependencies.
    EXPECT_EQ(frontend->engineIndex, RES_NO_PACKAGE);
    EXPECT_STREQ(frontend->fileName, "");
    EXPECT_EQ(frontend->dependencyCount(), 0);
    EXPECT_EQ(frontend->dependency(1), nullptr);
    res_engine.deinit();
    // Searched after deinit, so anything written during shutdown counts too.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_NE(entry.path().extension(), ".kxd") << entry.path();
    }
}
