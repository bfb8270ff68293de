/*
 * Checks how an object's creation text is split into a file name, a text token and a length, and
 * how the result is parsed. read fills the fields, and parse uses them to run a keyword table over
 * the named file or over the text behind the token. The handler reports through a shared list,
 * which is cleared before each parse.
 */
#include "world/DescriptorSource.h"

#include "platform/sys_cfg.h"
#include "platform/sys_token.h"
#include "tests/support/WorkFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct CreationRow {
    const char* creation;
    const char* file;
    int text;
    int length;
};

TEST(DescriptorSource, ReadsTheCreationTextAsAWordAndTwoNumbers) {
    // Spaces and tabs both separate, and a missing number is 0. Reading stops at a word that is no
    // number, so the 3 in "car.cfg x 3" is not taken.
    static const CreationRow rows[] = {
        {"parts\\spoiler.cfg", "parts\\spoiler.cfg", 0, 0},
        {" - 12 345", "-", 12, 345},
        {"-\t7", "-", 7, 0},
        {"car.cfg x 3", "car.cfg", 0, 0},
        {"", "", 0, 0},
    };
    for (const CreationRow& row : rows) {
        SCOPED_TRACE(row.creation);
        DescriptorSource source;
        source.read(row.creation);
        EXPECT_STREQ(source.file, row.file);
        EXPECT_EQ(source.text, row.text);
        EXPECT_EQ(source.length, row.length);
        EXPECT_FALSE(source.fileTooLong);
    }
}

// A first word that does not fit is marked, and its digits are not taken
// for the numbers behind it.
TEST(DescriptorSource, AWordTooLongForTheNameIsMarkedAndKeptOnlyInPart) {
    // The longest word that fits, the shortest that does not, and one far beyond; one place in the
    // name is kept for the ending zero.
    static const int sizes[] = {WORLD_DESCRIPTOR_NAME_SIZE - 1, WORLD_DESCRIPTOR_NAME_SIZE, 4000};
    for (int size : sizes) {
        SCOPED_TRACE(size);
        std::string word(static_cast<size_t>(size), '7');
        DescriptorSource source;
        source.read((word + " 5 6").c_str());
        bool tooLong = size >= WORLD_DESCRIPTOR_NAME_SIZE;
        EXPECT_EQ(source.fileTooLong, tooLong);
        EXPECT_EQ(std::string(source.file), word.substr(0, WORLD_DESCRIPTOR_NAME_SIZE - 1));
        EXPECT_EQ(source.text, 5);
        EXPECT_EQ(source.length, 6);
    }
}

// parse is given a null context here, so the handler and the tests meet in this list.
std::vector<std::string> seen_lines;

void note(char* line, void* context) {
    (void)context;
    seen_lines.push_back(sys_cfg_arguments(line));
}

const CfgKeyword kTable[] = {{"line", note}, {"eof", nullptr}};

TEST(DescriptorSource, ParsesTheNamedFileOrACopyOfTheNamedText) {
    WorkFolder folder;
    std::ofstream("a.cfg") << "line file\n";
    DescriptorSource fromFile;
    fromFile.read("a.cfg");
    seen_lines.clear();
    EXPECT_EQ(fromFile.parse(kTable, nullptr), 1);
    EXPECT_EQ(seen_lines, std::vector<std::string>{"file"});

    char text[] = "line one\nline two\n";
    int token = sys_token_of(text, TOKEN_TEXT);
    DescriptorSource fromText;
    // Length 9 covers "line one" and its newline, so "line two" must not reach the handler.
    fromText.read(("- " + std::to_string(token) + " 9").c_str());
    seen_lines.clear();
    EXPECT_EQ(fromText.parse(kTable, nullptr), 1);
    EXPECT_EQ(seen_lines, std::vector<std::string>{"one"});
    // Handlers get a writable line, so the caller's own text must come through the parse
    // unchanged.
    EXPECT_STREQ(text, "line one\nline two\n");
    // A second load parses the same text, not a file named "-".
    seen_lines.clear();
    EXPECT_EQ(fromText.parse(kTable, nullptr), 1);
    EXPECT_EQ(seen_lines, std::vector<std::string>{"one"});
    EXPECT_EQ(fromText.text, token);
    sys_token_drop(text);

    DescriptorSource stale;
    stale.read(("- " + std::to_string(token) + " 9").c_str());
    seen_lines.clear();
    // The token was dropped above, so there is no text to parse: the answer is 0 and no handler
    // runs, while the field keeps the number.
    EXPECT_EQ(stale.parse(kTable, nullptr), 0);
    EXPECT_TRUE(seen_lines.empty());
    EXPECT_EQ(stale.text, token);
}

} // namespace
