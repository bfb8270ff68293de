/*
 * Decides whether a name is a data name by its text alone, without looking at the disk.
 */
#include "bindings/bind_data_name.h"

#include "platform/sys_path.h"

#include <cstring>

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

bool bind_is_data_name(const char* name) {
    if (name == nullptr || name[0] == 0 || is_separator(name[0])) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    if (length > static_cast<std::size_t>(SYS_PATH_MAX) || (length >= 2 && name[1] == ':')) {
        return false;
    }
    const char* component = name;
    for (const char* at = name;; ++at) {
        if (*at == 0 || is_separator(*at)) {
            // Only a component of exactly two dots counts: "a/../b" is refused at its second slash
            // and "a/.." at the closing zero, while "a/..b" passes.
            if (at - component == 2 && component[0] == '.' && component[1] == '.') {
                return false;
            }
            if (*at == 0) {
                return true;
            }
            component = at + 1;
        }
    }
}
