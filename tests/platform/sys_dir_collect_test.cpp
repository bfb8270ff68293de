/*
 * Checks a folder listing made in two passes: the first, without a buffer, returns the bytes
 * needed, and the second writes the paths one after another, each with its terminator. The passes
 * are separate calls, so files can appear between them, and the end pointer is what bounds the
 * second.
 */
#include "platform/sys_dir_collect.h"

#include "tests/support/WorkFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// "music/main" with three files and a subfolder of two, the folder named as
// the data names it ("Music\Main"); the names below it are the listing's.
class DirCollect : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("music/main/sub");
        for (const char* file : {"music/main/a.wav", "music/main/b.mp3", "music/main/c.txt",
                                 "music/main/sub/d.wav", "music/main/sub/e.ogg"}) {
            std::ofstream(file) << "x";
        }
    }
    // Steps over the terminator after each path to reach the next. Sorted, because the tests do
    // not depend on the order of the listing.
    static std::vector<std::string> paths(const std::vector<char>& list, int count) {
        std::vector<std::string> found;
        const char* at = list.data();
        for (int i = 0; i < count; ++i) {
            found.emplace_back(at);
            at += found.back().size() + 1;
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Built before SetUp runs, so the relative names there land in this folder.
    WorkFolder folder;
    const std::vector<std::string> expected = {"Music\\Main\\a.wav", "Music\\Main\\b.mp3",
                                               "Music\\Main\\c.txt", "Music\\Main\\sub\\d.wav",
                                               "Music\\Main\\sub\\e.ogg"};
};

// The size a listing needs, terminators included: three paths of 16 + 1 and two of 20 + 1 give 93
// for the expected files.
int bytes_of(const std::vector<std::string>& paths) {
    int total = 0;
    for (const std::string& path : paths) {
        total += static_cast<int>(path.size()) + 1;
    }
    return total;
}

TEST_F(DirCollect, CountsThenFillsEveryFileBelowTheFolder) {
    int count = -1;
    // Asked with a trailing backslash here and without one below; both must give the same total
    // and the same paths.
    const int total = sys_dir_collect("Music\\Main\\", nullptr, nullptr, &count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(total, bytes_of(expected));
    // Eight marker bytes after the list show any write past its end.
    std::vector<char> list(static_cast<size_t>(total) + 8, '#');
    char* cursor = list.data();
    EXPECT_EQ(sys_dir_collect("Music\\Main", &cursor, list.data() + total, &count), total);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(cursor, list.data() + total);
    EXPECT_EQ(paths(list, count), expected);
    EXPECT_EQ(std::string(list.data() + total, 8), std::string(8, '#'));
}

TEST_F(DirCollect, AFileAddedBetweenThePassesIsNotWrittenPastTheList) {
    const int total = sys_dir_collect("Music\\Main", nullptr, nullptr, nullptr);
    // The new files need 18 and 22 bytes more, so all seven cannot fit in the space measured for
    // five.
    std::ofstream("music/main/aa.wav") << "x";
    std::ofstream("music/main/sub/aa.wav") << "x";
    std::vector<char> list(static_cast<size_t>(total) + 64, '#');
    char* cursor = list.data();
    int count = 0;
    const int filled = sys_dir_collect("Music\\Main", &cursor, list.data() + total, &count);
    EXPECT_LE(filled, total);
    EXPECT_EQ(cursor, list.data() + filled);
    EXPECT_LT(count, 7);
    std::vector<std::string> got = paths(list, count);
    // The paths that were stored add up to the returned size, so none was cut short to fill the
    // space.
    EXPECT_EQ(bytes_of(got), filled);
    EXPECT_EQ(std::string(list.data() + total, 64), std::string(64, '#'));
}

TEST_F(DirCollect, AMissingFolderHasNothing) {
    // Starts at -1 so that a 0 afterwards proves the count was written.
    int count = -1;
    EXPECT_EQ(sys_dir_collect("Music\\None", nullptr, nullptr, &count), 0);
    EXPECT_EQ(count, 0);
    char text[4] = {'x', 'x', 'x', 'x'};
    char* cursor = text;
    EXPECT_EQ(sys_dir_collect("Music\\None", &cursor, text + 4, &count), 0);
    EXPECT_EQ(text[0], 0); // the list is made empty
    EXPECT_EQ(cursor, text);
    EXPECT_EQ(sys_dir_collect(nullptr, nullptr, nullptr, &count), 0);
}

} // namespace
