#include "resources/ResourceEngine.h"
#include "tests/bindings/BindingsTest.h"

#include <filesystem>

namespace {

class PackageNativesTest : public BindingsTest {
public:
    PackageNativesTest() { withData = true; }
};

// A package opens when it is there with its root resource (entry 1).
TEST_F(PackageNativesTest, OpenLibAnswersThePackageIndexOfAPackageWithARoot) {
    const int index = callOn("Systems", "openLib", {stringValue("libroot.rpk")}).integer;
    ASSERT_GE(index, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(index), res_engine.registerPackage("libroot.rpk"));
    EXPECT_NE(res_engine.find(static_cast<std::uint32_t>(index) << 16 | 1, 0), nullptr);
    EXPECT_EQ(callOn("Systems", "openLib", {stringValue("LIBROOT.RPK")}).integer, index);

    for (const char* name : {"libbare.rpk", "missing.rpk"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(callOn("Systems", "openLib", {stringValue(name)}).integer, -1);
    }
    EXPECT_EQ(callOn("Systems", "openLib", {stringValue(nullptr)}).integer, -1);
}

// The sources of "scripts/src" compile into their class files; a folder name
// too long for the native's copy of it compiles nothing (never a shortened
// name, which would be another folder).
TEST_F(PackageNativesTest, CompileAllCompilesTheFoldersSourcesAndCountsThem) {
    static const struct {
        std::string folder;
        int compiled;
    } kRows[] = {
        {"scripts", 2},
        {"scripts/" + std::string(256 - 8, '/'), 0},
        {"scripts/" + std::string(300 - 8, 'd'), 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.folder.size());
        std::filesystem::remove("scripts/First.class");
        std::filesystem::remove("scripts/Second.class");
        EXPECT_EQ(callOn("Systems", "compileAll", {stringValue(row.folder.c_str())}).integer,
                  row.compiled);
        EXPECT_EQ(std::filesystem::exists("scripts/First.class"), row.compiled == 2);
        EXPECT_EQ(std::filesystem::exists("scripts/Second.class"), row.compiled == 2);
    }
    EXPECT_EQ(callOn("Systems", "compileAll", {stringValue(nullptr)}).integer, 0);
}

} // namespace
