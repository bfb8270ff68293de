/*
 * Appends text to a file, ending each call with CR LF, and reports failure by result alone: -1
 * when the file cannot be opened, -2 when writing fails and -3 for bad arguments.
 */
#include "platform/sys_file_append.h"

#include "tests/support/FileText.h"
#include "tests/support/WorkFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {} // namespace

TEST(SysFileAppend, AppendsLinesToANewOrExistingFile) {
    WorkFolder folder;
    EXPECT_EQ(sys_file_append_silent("log.txt", "one", 3), 0);
    // The length decides, not the terminator: 3 takes just "two".
    EXPECT_EQ(sys_file_append_silent("log.txt", "two and more", 3), 0);
    // Null is accepted with length 0 and adds an empty line.
    EXPECT_EQ(sys_file_append_silent("log.txt", nullptr, 0), 0);
    EXPECT_EQ(read_text("log.txt"), "one\r\ntwo\r\n\r\n");
}

TEST(SysFileAppend, FailuresAreResultsOnly) {
    WorkFolder folder;
    std::filesystem::create_directory("folder");
    // This Linux device can be opened, but writing to it fails as if the disk were full.
    std::filesystem::create_symlink("/dev/full", "full");
    struct Row {
        const char* path;
        const char* text;
        int length;
        int result;
    };
    static const Row kRows[] = {
        {"folder", "x", 1, -1}, {"missing/file", "x", 1, -1}, {"full", "x", 1, -2},
        {nullptr, "x", 1, -3},  {"log.txt", nullptr, 1, -3},  {"log.txt", "x", -1, -3},
    };
    for (const Row& row : kRows) {
        EXPECT_EQ(sys_file_append_silent(row.path, row.text, row.length), row.result)
            << (row.path ? row.path : "(null)");
    }
    // Bad arguments are refused before the file is created.
    EXPECT_FALSE(std::filesystem::exists("log.txt"));
}
