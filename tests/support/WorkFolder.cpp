#include "tests/support/WorkFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

std::string running_test_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) {
        return std::string();
    }
    std::string test = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : test) {
        if (c == '/') {
            c = '_';
        }
    }
    return test;
}

WorkFolder::WorkFolder() {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) != nullptr) {
        previous = cwd;
    }
    char pattern[] = "/tmp/varnok-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made != nullptr ? made : "/tmp";
    if (chdir(folder.c_str()) != 0) {
        folder.clear();
    }
}

WorkFolder::WorkFolder(const std::string& name) {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr || name.empty()) {
        return;
    }
    previous = cwd;
    // The running test's full name joins the folder's, so rows of one
    // parameterised test, run at once by ctest, never share a folder.
    std::string made = previous + "/" + name;
    std::string test = running_test_name();
    if (!test.empty()) {
        made += "." + test;
    }
    std::error_code ignored;
    std::filesystem::create_directories(made, ignored);
    // Empties the folder but keeps it: a death test's parent already works in
    // it when the child empties it again, and must still see the child's files.
    for (const auto& entry : std::filesystem::directory_iterator(made, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    if (chdir(made.c_str()) == 0) {
        folder = made;
    }
}

WorkFolder::~WorkFolder() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) {
        return;
    }
    if (!folder.empty() && folder != "/tmp") {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}
