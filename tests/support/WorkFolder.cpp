#include "tests/support/WorkFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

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

WorkFolder::~WorkFolder() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) {
        return;
    }
    if (!folder.empty() && folder != "/tmp") {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}
