#pragma once

#include "tests/support/FileText.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>
#include <string>

// Fatal errors of the script machine end the program with status 255 after
// showing "System: " and the text on standard error (headless). The pattern
// matches that line literally.
inline std::string fatal_pattern(const std::string& text) {
    std::string pattern = "System: ";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

#define EXPECT_VM_FATAL(statement, text)                                                           \
    EXPECT_EXIT(statement, testing::ExitedWithCode(255), fatal_pattern(text))

// A working-folder name unique to the running test, the same in a death
// test's child, so the parent reads the "error.log" the child wrote.
inline std::string test_folder_name() {
    return "script." + running_test_name();
}
