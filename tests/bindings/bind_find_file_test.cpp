// The FindFile natives on folders of mixed-case files and subfolders.
#include "platform/sys_file.h"
#include "platform/sys_token.h"
#include "tests/bindings/BindingsTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class FindNatives : public BindingsTest {
public:
    void SetUp() override {
        BindingsTest::SetUp();
        for (const char* file : {"mixed/b.txt", "mixed/A.txt", "mixed/c.TXT", "only/x/y.txt"}) {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            std::ofstream(file) << "x";
        }
        std::filesystem::create_directories("mixed/Sub");
        std::filesystem::create_directories("mixed/dir");
        std::filesystem::create_directories("only/Z");
    }
    const char* first(const char* pattern, int flags, const char* step = "first") {
        return callOn("Finds", step, {stringValue(pattern), intValue(flags)}).text;
    }
    // The names next gives until null.
    std::vector<std::string> rest() {
        std::vector<std::string> names;
        while (const char* name = callOn("Finds", "next").text) {
            names.push_back(name);
        }
        return names;
    }
};

// Names sorted without regard to case, "." and ".." skipped; flags bit 0
// skips folders.
TEST_F(FindNatives, ListingsSortSkipDotsAndFolders) {
    const struct {
        const char* pattern;
        int flags;
        std::vector<std::string> names;
    } kRows[] = {
        {"mixed/*", 0, {"A.txt", "b.txt", "c.TXT", "dir", "Sub"}},
        {"mixed\\*", 1, {"A.txt", "b.txt", "c.TXT"}},
        {"MIXED/*.txt", 1, {"A.txt", "b.txt", "c.TXT"}},
        {"only/*", 0, {"x", "Z"}},
        {"only/*", 1, {}},
        {"nowhere/*", 0, {}},
        {"../*", 0, {}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.pattern << " " << row.flags);
        std::vector<std::string> names;
        if (const char* name = first(row.pattern, row.flags)) {
            names.push_back(name);
            for (const std::string& more : rest()) {
                names.push_back(more);
            }
        }
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(callOn("Finds", "next").object, nullptr);
        callOn("Finds", "close");
    }
}

// first on an object still holding a listing closes it, so far more firsts
// than the file layer has listings all succeed; close frees the listing.
TEST_F(FindNatives, FirstAndCloseFreeTheListing) {
    EXPECT_STREQ(first("mixed/*", 0), "A.txt");
    for (int i = 0; i < 3 * SYS_DIR_LISTINGS; ++i) {
        ASSERT_STREQ(first("mixed/*", 1, "again"), "A.txt") << i;
    }
    callOn("Finds", "close");
    EXPECT_EQ(callOn("Finds", "next").object, nullptr);
    for (int i = 0; i < 3 * SYS_DIR_LISTINGS; ++i) {
        ASSERT_STREQ(first("mixed/*", 0), "A.txt") << i;
        callOn("Finds", "close");
    }
}

// A handle that names no listing of this kind gives null and closes nothing.
TEST_F(FindNatives, AForgedHandleStepsAndClosesNothing) {
    EXPECT_STREQ(first("mixed/*", 0), "A.txt");
    const int own = callOn("Finds", "handle").integer;
    EXPECT_GT(own, 0);
    ResourceRef handle;
    const int other = sys_token_of(&handle, TOKEN_RESOURCE);
    for (int forged : {0, 1, 5, own + 1, other}) {
        SCOPED_TRACE(forged);
        callOn("Finds", "setHandle", {intValue(forged)});
        EXPECT_EQ(callOn("Finds", "next").object, nullptr);
        callOn("Finds", "close");
    }
    callOn("Finds", "setHandle", {intValue(own)});
    EXPECT_STREQ(callOn("Finds", "next").text, "b.txt");
    callOn("Finds", "close");
    sys_token_drop(&handle);
}

} // namespace
