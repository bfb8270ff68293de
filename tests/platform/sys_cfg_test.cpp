/*
 * Feeds configuration text to the parser as a buffer, a single line or a file, and compares the
 * handler calls that result. Each handler in the table appends its tag and argument text to a list
 * passed through the context pointer, so one comparison covers which keywords matched, in what
 * order and with what arguments. The file tests run in a work folder because they use relative
 * names and read back a log.
 */
#include "platform/sys_cfg.h"

#include "tests/support/WorkFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the handlers saw: "keyword|arguments" per call.
struct Seen {
    std::vector<std::string> calls;
};

void record(const char* tag, char* line, void* context) {
    static_cast<Seen*>(context)->calls.push_back(std::string(tag) + "|" + sys_cfg_arguments(line));
}

// Keywords are stored in mixed case and matched without regard to it. The row with the null
// handler ends the table and, met in the text, also ends the parse.
const CfgKeyword kTable[] = {
    {"MASS", [](char* line, void* context) { record("mass", line, context); }},
    {"path", [](char* line, void* context) { record("path", line, context); }},
    {"flag", [](char* line, void* context) { record("flag", line, context); }},
    {"eof", nullptr},
    {"after", [](char* line, void* context) { record("after", line, context); }},
};

// Takes the text by value because the parser writes into the buffer it is given.
std::vector<std::string> parse(std::string text) {
    Seen seen;
    EXPECT_EQ(sys_cfg_parse_buffer(text.data(), static_cast<int>(text.size()), kTable, &seen), 1);
    return seen.calls;
}

using Calls = std::vector<std::string>;

} // namespace

struct LineRow {
    const char* text;
    Calls calls;
};

TEST(SysCfg, ParsesKeywordLines) {
    const LineRow rows[] = {
        {"  Mass 1200 ; heavy\n", {"mass|1200 "}},
        {"mass\t7\r\npath data\\x.bin\r\n", {"mass|7\r", "path|data\\x.bin\r"}},
        {"path data/x.bin\n", {"path|data"}},
        {"flag\n", {"flag|"}},
        {"flag", {"flag|"}},
        {"mass 1 # two\nmass 3 / four\n", {"mass|1 ", "mass|3 "}},
        {"; comment\n\n   \nunknown 5\nmass 2\n", {"mass|2"}},
        {"mass 1\nEOF\nmass 2\n", {"mass|1"}},
        {"after 1\nmass 2", {"mass|2"}}, // rows past "eof" are never looked at
        {"mass 1\nmass 2", {"mass|1", "mass|2"}},
        {"", {}},
    };
    for (const LineRow& row : rows) {
        EXPECT_EQ(parse(row.text), row.calls) << row.text;
    }
}

TEST(SysCfg, CutsLongLinesAndReadsNothingPastTheText) {
    std::string line = "mass " + std::string(295, '7');
    Calls calls = parse(line + "\nflag\n");
    ASSERT_EQ(calls.size(), 2U);
    // A line is cut at 255 characters: "mass " takes 5, which leaves 250 of the 295 digits. The
    // rest of the line is dropped and not parsed as a line of its own, hence just two calls.
    EXPECT_EQ(calls[0], "mass|" + std::string(250, '7'));
    EXPECT_EQ(calls[1], "flag|");
    // A keyword that fills a whole line still has an empty argument text.
    std::string keyword(255, 'k');
    const CfgKeyword longTable[] = {
        {keyword.c_str(), [](char* line, void* context) { record("long", line, context); }},
        {"eof", nullptr},
    };
    Seen seen;
    // The 258 characters are cut to 255, which is exactly the keyword, so it still matches.
    EXPECT_EQ(sys_cfg_parse_line((keyword + "kkk").c_str(), longTable, &seen), 0);
    EXPECT_EQ(seen.calls, (Calls{"long|"}));
    EXPECT_EQ(sys_cfg_parse_line(nullptr, kTable, &seen), 0);
    // A single line gives 1 when it is the end keyword and 0 otherwise, also for null.
    EXPECT_EQ(sys_cfg_parse_line("EoF", kTable, &seen), 1);

    // A text whose last line has no LF and is followed by bytes that are not
    // part of it.
    std::string text = "mass 1\nmass 23XXXX";
    Seen bounded;
    // 14 is 7 bytes for "mass 1" with its LF plus 7 for "mass 23"; the four X bytes lie past the
    // given length.
    EXPECT_EQ(sys_cfg_parse_buffer(text.data(), 14, kTable, &bounded), 1);
    EXPECT_EQ(bounded.calls, (Calls{"mass|1", "mass|23"}));
    // The LF at index 6 has become a terminator, while the last line ends at the length with no
    // byte written after it.
    EXPECT_EQ(text, std::string("mass 1\0mass 23XXXX", 18));
}

TEST(SysCfgFile, ParsesFilesAndEmptyFilesAsNoLines) {
    WorkFolder folder;
    std::ofstream("car.cfg", std::ios::binary) << "mass 900\r\nflag";
    Seen seen;
    EXPECT_EQ(sys_cfg_parse_file("CAR.CFG", kTable, &seen), 1);
    EXPECT_EQ(seen.calls, (Calls{"mass|900\r", "flag|"}));
    std::ofstream("empty.cfg");
    Seen none;
    // An empty file is a successful parse with no calls, unlike a missing one, which ends the
    // process.
    EXPECT_EQ(sys_cfg_parse_file("empty.cfg", kTable, &none), 1);
    EXPECT_TRUE(none.calls.empty());
}

TEST(SysCfgFile, MissingFileIsFatal) {
    WorkFolder folder{"SysCfgFile.MissingFileIsFatal"};
    Seen seen;
    // The call runs in a child process that exits, so the log file on disk is what this process
    // can examine afterwards.
    EXPECT_EXIT(sys_cfg_parse_file("Data\\missing.cfg", kTable, &seen),
                testing::ExitedWithCode(255), "Cannot open .cfg file");
    std::ifstream in("error.log", std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_EQ(log.str(), "Fatal! Cannot open .cfg file:\r\n Data\\missing.cfg\r\n");
}
