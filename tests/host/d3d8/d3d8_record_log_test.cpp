/*
 * Checks that noted lines are kept in memory and also written to the file named by an environment
 * variable.
 */
#include "host/d3d8/d3d8_record_log.h"

#include "tests/support/WorkFolder.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(D3dRecordLog, LinesGoToMemoryAndToTheNamedFile) {
    WorkFolder folder;
    // Set before the first note of this test, so that the lines below reach the file.
    setenv("VARNOK_D3D_LOG", "d3d.log", 1);
    d3d_record_log_note("BeginScene()");
    d3d_record_log_note("EndScene()");
    EXPECT_EQ(d3d_record_log_text(), "BeginScene()\nEndScene()\n");
    d3d_record_log_clear();
    EXPECT_TRUE(d3d_record_log_lines().empty());
    d3d_record_log_note("Present()");
    EXPECT_EQ(d3d_record_log_lines(), std::vector<std::string>{"Present()"});

    // Clearing affects memory alone, so the file still holds the first two lines. Nothing closes
    // the log first, so notes must already have been written out.
    std::FILE* file = std::fopen("d3d.log", "r");
    ASSERT_NE(file, nullptr);
    char text[256] = {};
    std::size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text, length), "BeginScene()\nEndScene()\nPresent()\n");
}

} // namespace
