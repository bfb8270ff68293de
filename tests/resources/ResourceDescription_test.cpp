/*
 * Checks how a description block is cut into lines and how a line's first word is read as a key.
 * nextLine copies one line at a time into the caller's buffer and returns false at the end of the
 * block, which is either its given length or an earlier NUL. readKey and isKey then work on such a
 * line alone, without the block.
 */
#include "resources/ResourceDescription.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& block, uint32_t length) {
    // The length is passed apart from the string, so a row can end the description before the
    // string's own end.
    ResourceDescription description(block.data(), length);
    std::vector<std::string> lines;
    char line[RES_LINE_SIZE];
    while (description.nextLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(ResourceDescription, LinesKeepTheirEndsAndStopAtTheLength) {
    struct Row {
        std::string block;
        uint32_t length;
        std::vector<std::string> lines;
    };
    const Row kRows[] = {
        {"a 1\r\nb 2\r\n", 10, {"a 1\r\n", "b 2\r\n"}},
        {std::string("a 1\r\nb 2\0", 9), 9, {"a 1\r\n", "b 2"}},
        // No final NUL or LF: the last line ends with the block; the byte
        // after it (here "X") is not part of the description.
        {"a 1\nb 2X", 7, {"a 1\n", "b 2"}},
        {std::string("a 1\n\0b 2\n", 9), 9, {"a 1\n"}}, // a NUL ends the text
        {"\n\nc\n", 4, {"\n", "\n", "c\n"}},
        {"abc", 0, {}},
    };
    for (const Row& row : kRows) {
        EXPECT_EQ(lines_of(row.block, row.length), row.lines) << row.block;
    }
    ResourceDescription none(nullptr, 100);
    char line[RES_LINE_SIZE];
    EXPECT_FALSE(none.nextLine(line));
}

TEST(ResourceDescription, OverlongLineIsCutAndSteppedOver) {
    std::string block(RES_LINE_SIZE + 100, 'x');
    block += "\nnext\n";
    std::vector<std::string> lines = lines_of(block, static_cast<uint32_t>(block.size()));
    ASSERT_EQ(lines.size(), 2u);
    // One byte of the buffer is kept for the closing NUL. The rest of the long line is dropped, so
    // it does not come back as a line of its own.
    EXPECT_EQ(lines[0].size(), static_cast<size_t>(RES_LINE_SIZE - 1));
    EXPECT_EQ(lines[1], "next\n");
}

TEST(ResourceDescription, KeysIgnoreCase) {
    char key[RES_WORD_SIZE];
    ASSERT_TRUE(ResourceDescription::readKey("  VoLuMe 0.5\r\n", key));
    EXPECT_TRUE(ResourceDescription::isKey(key, "volume"));
    // The whole word must match, so a key that is only the start of the name is refused.
    EXPECT_FALSE(ResourceDescription::isKey(key, "volumes"));
    EXPECT_FALSE(ResourceDescription::readKey(" \r\n", key));
    EXPECT_FALSE(ResourceDescription::readKey("", key));
}
