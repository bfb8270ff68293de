/*
 * Lists folders by pattern through a fixed set of listing slots. Opening already delivers the
 * first entry, each further call delivers one more until it returns -1, and closing frees the slot
 * for another open. The helper below runs that whole cycle for most tests, while the slot test
 * holds listings open to use up the set.
 */
#include "platform/sys_file.h"

#include "tests/support/WorkFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Compared member by member, so a directory must be reported as exactly 1 to equal an expected
// row.
struct Entry {
    std::string name;
    int isDirectory;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << entry.name << (entry.isDirectory ? "/" : "");
}

// The whole listing of pattern, or the open's result when it failed.
std::vector<Entry> list(const char* pattern, int* result = nullptr) {
    std::vector<Entry> entries;
    char name[256];
    int isDirectory = -1;
    int listing = sys_dir_open(pattern, name, &isDirectory);
    if (result != nullptr) {
        *result = listing < 0 ? listing : 0;
    }
    if (listing < 0) {
        return entries;
    }
    // The name is already filled by the open, so it is stored before the first call for the next
    // one.
    do {
        entries.push_back({name, isDirectory});
    } while (sys_dir_next(listing, name, &isDirectory) == 0);
    // Asking again after the end gives the end again; the slot stays open until it is closed.
    EXPECT_EQ(sys_dir_next(listing, name, &isDirectory), -1);
    EXPECT_EQ(sys_dir_close(listing), 0);
    return entries;
}

class SysDirTest : public testing::Test {
protected:
    void SetUp() override {
        // The file layer is started before a test and shut down after it, so no open listing
        // carries over.
        sys_file_layer_init();
        std::filesystem::create_directories("Folder/c");
        std::ofstream("Folder/b.txt") << "b";
        std::ofstream("Folder/A.txt") << "a";
    }
    void TearDown() override { sys_file_layer_shutdown(); }
    WorkFolder folder;
};

} // namespace

struct ListRow {
    const char* pattern;
    std::vector<Entry> entries;
};

TEST_F(SysDirTest, ListsMatchesSortedWithoutRegardToCase) {
    // "*.*" also matches "c", which has no dot, and the two dot entries. A pattern without
    // wildcards finds the one entry of that name in its stored case.
    const ListRow rows[] = {
        {"Folder/*.*", {{".", 1}, {"..", 1}, {"A.txt", 0}, {"b.txt", 0}, {"c", 1}}},
        {"folder\\*.TXT", {{"A.txt", 0}, {"b.txt", 0}}},
        {"FOLDER/?.txt", {{"A.txt", 0}, {"b.txt", 0}}},
        {"Folder/C", {{"c", 1}}},
    };
    for (const ListRow& row : rows) {
        EXPECT_EQ(list(row.pattern), row.entries) << row.pattern;
    }
}

TEST_F(SysDirTest, NoMatchAndMissingFoldersGiveMinusTwo) {
    int result = 0;
    // An empty pattern after the slash, as in "Folder/", matches nothing.
    for (const char* pattern : {"Folder/*.bin", "Nowhere/*.*", "Folder/"}) {
        EXPECT_TRUE(list(pattern, &result).empty()) << pattern;
        EXPECT_EQ(result, -2) << pattern;
    }
}

// Many entries: the listing grows past its first block.
TEST_F(SysDirTest, ListingsGrowAndSortManyEntries) {
    std::filesystem::create_directory("many");
    for (int i = 119; i >= 0; --i) {
        char name[32];
        // Created in descending order with the first letter alternating in case. A sort that
        // regarded case would put all the 'F' names before the 'f' names and break the numbering.
        std::snprintf(name, sizeof(name), "many/%c%03d.dat", i % 2 ? 'F' : 'f', i);
        std::ofstream(name) << i;
    }
    std::vector<Entry> entries = list("many/*.dat");
    ASSERT_EQ(entries.size(), 120U);
    for (int i = 0; i < 120; ++i) {
        // Without the first letter the names must count up: 1007 as text without its first digit
        // gives "007".
        EXPECT_EQ(entries[i].name.substr(1), std::to_string(1000 + i).substr(1) + ".dat");
    }
}

TEST_F(SysDirTest, ThirtyTwoListingsAtOnce) {
    std::vector<int> open;
    char name[256];
    int isDirectory;
    for (int i = 0; i < SYS_DIR_LISTINGS; ++i) {
        open.push_back(sys_dir_open("Folder/*.txt", name, &isDirectory));
        ASSERT_GE(open.back(), 0);
    }
    // No free slot gives -1, which differs from the -2 for a pattern without matches.
    EXPECT_EQ(sys_dir_open("Folder/*.txt", name, &isDirectory), -1);
    EXPECT_EQ(sys_dir_close(open[5]), 0);
    EXPECT_EQ(sys_dir_next(open[5], name, &isDirectory), -1);
    // The closed slot is the only free one, so the new listing must get its number.
    EXPECT_EQ(sys_dir_open("Folder/*.txt", name, &isDirectory), open[5]);
    for (int listing : open) {
        sys_dir_close(listing);
    }
    EXPECT_EQ(sys_dir_close(-1), -1);
    EXPECT_EQ(sys_dir_close(SYS_DIR_LISTINGS), -1);
    // SYS_DIR_LISTINGS is one past the last valid number.
    EXPECT_EQ(sys_dir_next(SYS_DIR_LISTINGS, name, &isDirectory), -1);
}
