#include "platform/sys_file.h"
#include "platform/sys_text.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"

#include <cstdarg>

namespace {

// The line format names its id "%lx" while the formatter takes 32 bits for
// every "%x", so it is handed over as a uint32_t, past the compiler's printf
// check.
int format_line(char* line, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = sys_vsnprintf(line, size, format, args);
    va_end(args);
    return length;
}

} // namespace

void ResourceEngine::writeBanLog() {
    int file = sys_file_open_write("res_ban.log");
    if (file == 0) {
        return;
    }
    // Opening a package below may record further misses: the log lists the
    // ones recorded before it.
    int count = notFoundUsed;
    for (int i = 0; i < count; ++i) {
        uint32_t id = notFound[i];
        const char* name = "";
        // A registered package that cannot be opened (its file went away)
        // leaves its ids out; an index never registered has no name.
        if (res_is_runtime_id(id)) {
            name = dynamic.fileName;
        } else if (packageAt(id >> 16) != nullptr) {
            ResourcePackage* package = packageOf(id);
            if (package == nullptr) {
                continue;
            }
            name = package->fileName;
        }
        char line[RES_PACKAGE_NAME_SIZE + 32];
        int length = format_line(line, sizeof line, "%s\t\t\t0x%08lx\n", name, id & 0xFFFFu);
        if (length > static_cast<int>(sizeof line) - 1) {
            length = static_cast<int>(sizeof line) - 1;
        }
        sys_file_write(file, line, length);
    }
    sys_file_close(file);
}
