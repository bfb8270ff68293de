/*
 * Walks a folder tree and either measures or writes a packed list of zero-terminated paths.
 * sys_dir_collect prepares the top folder and one Collection, which every level of the recursive
 * walk shares, so totals and the write position carry across subfolders. Paths come in the order
 * the searches deliver them, unsorted.
 */
#include "platform/sys_dir_collect.h"

#include "platform/sys_os_file.h"
#include "platform/sys_path.h"
#include "platform/sys_text.h"

namespace {

struct Collection {
    char** cursor;
    char* end;
    int count = 0;
    int total = 0;
    bool full = false; // a path did not fit: the fill has stopped
};

void walk(const char* folder, Collection& into) {
    char pattern[SYS_PATH_MAX + 1];
    // The 4 is the length of "\*.*", which must still fit behind the folder.
    if (sys_strlen(folder) + 4 > SYS_PATH_MAX) {
        return;
    }
    sys_strcpy(pattern, folder);
    sys_strcat(pattern, "\\*.*");
    char name[SYS_PATH_MAX + 1];
    int isDirectory = 0;
    int search = sys_os_find_first(pattern, name, &isDirectory);
    if (search < 0) {
        return;
    }
    do {
        // Without this the walk would enter the same folder or its parent again and again. The
        // continue jumps to the loop condition, which fetches the next name.
        if (sys_strcmp_case(name, ".", false) == 0 || sys_strcmp_case(name, "..", false) == 0) {
            continue;
        }
        int length = sys_strlen(folder) + 1 + sys_strlen(name);
        if (length > SYS_PATH_MAX) {
            continue;
        }
        char path[SYS_PATH_MAX + 1];
        sys_strcpy(path, folder);
        sys_strcat(path, "\\");
        sys_strcat(path, name);
        if (isDirectory != 0) {
            // The search of this folder stays open while the subfolder is walked, so open searches
            // grow with depth.
            walk(path, into);
            continue;
        }
        if (into.cursor != nullptr) {
            // The added 1 is the path's zero byte: "a\b.txt" has 7 characters and needs 8. Once
            // full is set, shorter paths are refused too, and refused ones are not counted.
            if (into.full || length + 1 > into.end - *into.cursor) {
                into.full = true;
                continue;
            }
            sys_strcpy(*into.cursor, path);
            *into.cursor += length + 1;
        }
        into.total += length + 1;
        ++into.count;
    } while (sys_os_find_next(search, name, &isDirectory) == 0);
    sys_os_find_close(search);
}

} // namespace

int sys_dir_collect(const char* folder, char** cursor, char* end, int* count) {
    Collection into{cursor, end};
    if (count != nullptr) {
        *count = 0;
    }
    // Lets the caller read an empty text even when no file is found or the folder is refused.
    if (cursor != nullptr && *cursor < end) {
        **cursor = 0;
    }
    char top[SYS_PATH_MAX + 1];
    if (folder == nullptr || sys_strlen(folder) > SYS_PATH_MAX) {
        return 0;
    }
    sys_strcpy(top, folder);
    int length = sys_strlen(top);
    // The walk adds its own separator, so one left here would be doubled in each path.
    if (length > 0 && (top[length - 1] == '\\' || top[length - 1] == '/')) {
        top[length - 1] = 0;
    }
    walk(top, into);
    if (count != nullptr) {
        *count = into.count;
    }
    return into.total;
}
