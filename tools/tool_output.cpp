/*
 * Ends a tool's run either by reporting a fault and removing the output, or by putting a finished
 * file in its place.
 */
#include "tools/tool_output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

int tool_refuse(const std::string& output, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!output.empty()) {
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
    }
    return 1;
}

int tool_write_output(const std::string& output, const std::vector<std::uint8_t>& bytes) {
    // Writing beside the output and renaming keeps a half-written file from appearing under the
    // final name.
    std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Tested after close, since buffered bytes may fail to reach the disk only then.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return -1;
        }
    }
    std::error_code failed;
    std::filesystem::rename(temporary, output, failed);
    if (failed) {
        std::filesystem::remove(temporary, failed);
        return -1;
    }
    return 0;
}
