/*
 * Checks how a name given with any mix of case and separators is turned into the path that exists
 * on disk, and how two names are compared under the same loose rules. The tests build a small
 * tree, resolve names against it and compare the text that comes back. Ambiguous names, names
 * without a match and names at the length limit pin down the edges.
 */
#include "platform/sys_path.h"

#include "tests/support/WorkFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

void make_file(const char* name) {
    std::ofstream(name) << "x";
}

std::string resolved(const char* name) {
    // SYS_PATH_MAX does not count the terminator, hence one byte more.
    char path[SYS_PATH_MAX + 1];
    EXPECT_EQ(sys_path_resolve(name, path), 0) << name;
    return path;
}

class SysPathTest : public testing::Test {
protected:
    void SetUp() override {
        mkdir("data", 0777);
        mkdir("data/sub", 0777);
        make_file("data/sub/file.txt");
    }
    WorkFolder folder;
};

} // namespace

struct ResolveRow {
    const char* name;
    const char* path;
};

// Each component is found without regard to case only when the exact path
// does not exist; what matches nothing is kept as written.
TEST_F(SysPathTest, ResolvesComponentsWithoutRegardToCase) {
    // A part without a match ends nothing: in "DATA\\Missing\\File.TXT" the first part becomes
    // "data" and the others stay as written. "." and ".." are kept, not folded away.
    static const ResolveRow rows[] = {
        {"data/sub/file.txt", "data/sub/file.txt"},
        {"DATA\\Sub\\File.TXT", "data/sub/file.txt"},
        {"Data/SUB", "data/sub"},
        {"DATA\\Sub\\New.bin", "data/sub/New.bin"},
        {"DATA\\Missing\\File.TXT", "data/Missing/File.TXT"},
        {"./Data/./sub/../Sub/FILE.txt", "./data/./sub/../sub/file.txt"},
        {"", ""},
    };
    for (const ResolveRow& row : rows) {
        EXPECT_EQ(resolved(row.name), row.path) << row.name;
    }
}

// Two entries that differ only in case: the exact one wins, otherwise the first
// in byte order.
TEST_F(SysPathTest, TakesTheExactNameOrTheFirstInOrder) {
    make_file("data/ITEM");
    make_file("data/item");
    EXPECT_EQ(resolved("data/item"), "data/item");
    EXPECT_EQ(resolved("data/ITEM"), "data/ITEM");
    // Neither entry is exact, and 'I' (0x49) sorts before 'i' (0x69), so "ITEM" is taken.
    EXPECT_EQ(resolved("data/Item"), "data/ITEM");
}

TEST_F(SysPathTest, RefusesLongNamesInsteadOfCuttingThem) {
    char path[SYS_PATH_MAX + 1];
    std::string longest(SYS_PATH_MAX, 'a');
    EXPECT_EQ(sys_path_resolve(longest.c_str(), path), 0);
    EXPECT_EQ(std::string(path), longest);
    std::string tooLong(SYS_PATH_MAX + 1, 'a');
    EXPECT_EQ(sys_path_resolve(tooLong.c_str(), path), -1);
    // A refusal leaves an empty string, so no shortened path can reach a caller that ignores the
    // result.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(sys_path_normalise(tooLong.c_str(), path), -1);
    EXPECT_EQ(sys_path_resolve(nullptr, path), -1);
}

TEST(SysPath, ComparesDataNamesIgnoringCaseAndSlashes) {
    EXPECT_TRUE(sys_path_same_ignoring_case("Data\\Car.rpk", "data/car.RPK"));
    EXPECT_FALSE(sys_path_same_ignoring_case("data/car.rpk", "data/car.rp"));
    // Only the two slashes count as equal; another character in their place is a difference.
    EXPECT_FALSE(sys_path_same_ignoring_case("data/car", "data_car"));
}
