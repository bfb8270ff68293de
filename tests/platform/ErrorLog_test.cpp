#include "platform/ErrorLog.h"

#include "tests/support/FileText.h"
#include "tests/support/WorkFolder.h"

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A folder named after the running test: a death test's child works in the
// same one, so the parent can read the log the child wrote.
std::string folder_name() {
    return "ErrorLog." + running_test_name();
}

// Stands for the program's static objects: once armed in a death-test child,
// its destructor, which only the runtime's exit runs, copies what "error.log"
// holds at that moment into "marker".
struct ExitWitness {
    bool armed = false;
    ~ExitWitness() {
        if (armed) {
            write_text("marker", read_text("error.log"));
        }
    }
};
ExitWitness exit_witness;

class ErrorLogTest : public testing::Test {
protected:
    WorkFolder folder{folder_name()};
};

} // namespace

struct FatalRow {
    int code;
    int status;
};

void PrintTo(const FatalRow& row, std::ostream* out) {
    *out << "code " << row.code;
}

class ErrorLogFatal : public ErrorLogTest, public testing::WithParamInterface<FatalRow> {};

// Codes below 9999 log, show the box (its text on standard error) and exit with
// the code modulo 256; a status of 0 would read as success, so it becomes 255.
TEST_P(ErrorLogFatal, LogsShowsAndExitsWithTheCodesStatus) {
    const FatalRow row = GetParam();
    EXPECT_EXIT(ErrorLog::report(row.code, "engine failure"), testing::ExitedWithCode(row.status),
                "System: engine failure\n");
    EXPECT_EQ(read_text("error.log"), "engine failure\r\n");
}

static const FatalRow kFatalRows[] = {
    {-1, 255}, {2, 2}, {0, 255}, {256, 255}, {-256, 255}, {9998, 9998 % 256}, {INT_MIN, 255},
};
INSTANTIATE_TEST_SUITE_P(Codes, ErrorLogFatal, testing::ValuesIn(kFatalRows));

struct ReturnRow {
    int code;
    bool box;
};

void PrintTo(const ReturnRow& row, std::ostream* out) {
    *out << "code " << row.code;
}

class ErrorLogReturns : public ErrorLogTest, public testing::WithParamInterface<ReturnRow> {};

// 9999 returns after the box, which headless does not wait; 10000 and above
// only log. An existing log grows at its end; the text goes out unchanged.
TEST_P(ErrorLogReturns, LogsAndReturns) {
    const ReturnRow row = GetParam();
    write_text("error.log", "earlier\r\n");
    testing::internal::CaptureStderr();
    ErrorLog::report(row.code, "two\nlines\r\nof text");
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_text("error.log"), "earlier\r\ntwo\nlines\r\nof text\r\n");
    EXPECT_EQ(shown, row.box ? "System: two\nlines\r\nof text\n" : "");
}

static const ReturnRow kReturnRows[] = {
    {9999, true}, {10000, false}, {10001, false}, {INT_MAX, false}};
INSTANTIATE_TEST_SUITE_P(Codes, ErrorLogReturns, testing::ValuesIn(kReturnRows));

TEST_F(ErrorLogTest, AMissingLogIsCreatedAndAnEmptyTextIsALineEnd) {
    ErrorLog::report(10000, "first");
    ErrorLog::report(10000, "");
    EXPECT_EQ(read_text("error.log"), "first\r\n\r\n");
}

// A null text logs nothing and shows "Fatal Error" whatever the code, then
// follows its code's row.
TEST_F(ErrorLogTest, NullTextShowsFatalErrorAndLogsNothing) {
    for (int code : {9999, 10000}) {
        testing::internal::CaptureStderr();
        ErrorLog::report(code, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "System: Fatal Error\n") << code;
    }
    EXPECT_EXIT(ErrorLog::report(-1, nullptr), testing::ExitedWithCode(255),
                "System: Fatal Error\n");
    EXPECT_FALSE(std::filesystem::exists("error.log"));
}

// Log line, then box, then exit: the box's standard error is sent into the log
// itself, and the static object's destructor, run by exit, sees both.
TEST_F(ErrorLogTest, LogsThenShowsThenExitsThroughStaticDestructors) {
    EXPECT_EXIT(
        {
            int log = open("error.log", O_WRONLY | O_APPEND | O_CREAT, 0666);
            dup2(log, STDERR_FILENO);
            exit_witness.armed = true;
            ErrorLog::report(-1, "in order");
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EQ(read_text("marker"), "in order\r\nSystem: in order\n");
}

// Every report is one append of one write: lines of concurrent reports never
// overwrite or split each other.
TEST_F(ErrorLogTest, ConcurrentReportsLeaveWholeLines) {
    constexpr int kLines = 1000;
    auto writer = [](int thread) {
        for (int i = 0; i < kLines; ++i) {
            std::string text = "thread " + std::to_string(thread) + " line " + std::to_string(i);
            text.append(200, static_cast<char>('a' + thread));
            ErrorLog::report(10000, text.c_str());
        }
    };
    std::thread first(writer, 0);
    std::thread second(writer, 1);
    first.join();
    second.join();

    std::string log = read_text("error.log");
    std::set<std::string> seen;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "unterminated line at " << start;
        EXPECT_TRUE(seen.insert(log.substr(start, end - start)).second) << "line twice";
        start = end + 2;
    }
    ASSERT_EQ(seen.size(), 2u * kLines);
    for (int thread = 0; thread < 2; ++thread) {
        for (int i = 0; i < kLines; ++i) {
            std::string text = "thread " + std::to_string(thread) + " line " + std::to_string(i);
            text.append(200, static_cast<char>('a' + thread));
            EXPECT_EQ(seen.count(text), 1u) << text;
        }
    }
}

enum BadLog { LOG_IS_DIRECTORY, LOG_IS_FULL_DEVICE };

void PrintTo(BadLog kind, std::ostream* out) {
    *out << (kind == LOG_IS_DIRECTORY ? "a directory" : "a link to /dev/full");
}

class ErrorLogUnwritable : public ErrorLogTest, public testing::WithParamInterface<BadLog> {
protected:
    void SetUp() override {
        if (GetParam() == LOG_IS_DIRECTORY) {
            std::filesystem::create_directory("error.log");
        } else {
            std::filesystem::create_symlink("/dev/full", "error.log");
        }
    }
};

// A log that cannot be opened or written drops the line and nothing else
// changes: 10000 returns, -1 still ends the program with 255.
TEST_P(ErrorLogUnwritable, DropsTheLineAndGoesOn) {
    testing::internal::CaptureStderr();
    ErrorLog::report(10000, "dropped");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EXIT(ErrorLog::report(-1, "still fatal"), testing::ExitedWithCode(255),
                "System: still fatal\n");
    if (GetParam() == LOG_IS_DIRECTORY) {
        EXPECT_TRUE(std::filesystem::is_empty("error.log"));
    } else {
        EXPECT_EQ(std::filesystem::read_symlink("error.log"), "/dev/full");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ErrorLogUnwritable,
                         testing::Values(LOG_IS_DIRECTORY, LOG_IS_FULL_DEVICE));
