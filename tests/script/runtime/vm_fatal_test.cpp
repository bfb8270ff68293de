#include "script/runtime/vm_fatal.h"

#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <string>

// The text is "!" and the message; the whole is cut at 255 characters, and it
// is one line of "error.log".
TEST(vm_fatal, PrefixesTheMessageAndCutsTheTextAt255Characters) {
    struct Row {
        std::string message;
        std::string logged;
    };
    const Row rows[] = {
        {"short", "!short"},
        {std::string(254, 'x'), "!" + std::string(254, 'x')},
        {std::string(300, 'y'), "!" + std::string(254, 'y')},
    };
    for (const Row& row : rows) {
        WorkFolder folder(test_folder_name() + std::to_string(row.message.size()));
        EXPECT_EXIT(vm_fatal("%s", row.message.c_str()), testing::ExitedWithCode(255), "System: !");
        EXPECT_EQ(read_text("error.log"), row.logged + "\r\n");
    }
}
