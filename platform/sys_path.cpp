/*
 * Turns a data name into a file-system path in the caller's buffer, editing it in place.
 * sys_path_resolve first normalises the separators and stops there if that path exists; otherwise
 * it walks the components from left to right, so each lookup reads a folder already corrected by
 * the steps before it. A replacement has as many characters as the component it replaces, so
 * offsets into the path stay valid throughout.
 */
#include "platform/sys_path.h"

#include "platform/sys_text.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
// missing.
bool entry_exists(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0;
}

char fold(char c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<char>(c - 'A' + 'a');
    }
    return c == '\\' ? '/' : c;
}

// Replaces the component path[start, end) by the first entry of its folder
// (path[0, start), or "." when start is 0) that equals it without regard to
// case. Result: whether one was found.
bool resolve_component(char* path, int start, int end) {
    int length = end - start;
    char folder[SYS_PATH_MAX + 1];
    if (start == 0) {
        sys_strcpy(folder, ".");
    } else {
        std::memcpy(folder, path, static_cast<size_t>(start));
        folder[start] = 0;
    }
    DIR* listing = opendir(folder);
    if (listing == nullptr) {
        return false;
    }
    char best[SYS_PATH_MAX + 1];
    bool found = false;
    while (dirent* entry = readdir(listing)) {
        const char* candidate = entry->d_name;
        if (static_cast<int>(std::strlen(candidate)) != length) {
            continue;
        }
        bool equal = true;
        for (int i = 0; i < length && equal; ++i) {
            equal = fold(candidate[i]) == fold(path[start + i]);
        }
        // readdir gives no fixed order, so the whole folder is scanned and the smallest name kept:
        // "CAR.cfg" wins over "Car.cfg".
        if (equal && (!found || std::strcmp(candidate, best) < 0)) {
            sys_strcpy(best, candidate);
            found = true;
        }
    }
    closedir(listing);
    if (found) {
        std::memcpy(path + start, best, static_cast<size_t>(length));
    }
    return found;
}

} // namespace

int sys_path_normalise(const char* name, char* path) {
    path[0] = 0;
    if (name == nullptr) {
        return -1;
    }
    int length = 0;
    while (name[length] != 0) {
        if (length == SYS_PATH_MAX) {
            path[0] = 0;
            return -1;
        }
        path[length] = name[length] == '\\' ? '/' : name[length];
        ++length;
    }
    path[length] = 0;
    return 0;
}

int sys_path_resolve(const char* name, char* path) {
    if (sys_path_normalise(name, path) != 0) {
        return -1;
    }
    if (path[0] == 0 || entry_exists(path)) {
        return 0;
    }
    int length = static_cast<int>(std::strlen(path));
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length && path[end] != '/') {
            ++end;
        }
        if (end > start) {
            char kept = path[end];
            // Cuts the string after this component for the test, so "Data/cars/x" is tested as
            // "Data", then "Data/cars".
            path[end] = 0;
            bool exists = entry_exists(path);
            path[end] = kept;
            if (!exists && !resolve_component(path, start, end)) {
                // Nothing further can exist below a component that matched nothing.
                break;
            }
        }
        start = end + 1;
    }
    return 0;
}

bool sys_path_same_ignoring_case(const char* a, const char* b) {
    // Testing only a for the end is enough: a shorter b stops the loop at its zero, which equals
    // no character left in a.
    while (*a != 0 && fold(*a) == fold(*b)) {
        ++a;
        ++b;
    }
    return fold(*a) == fold(*b);
}
