// TEMPORARY until the file layer lands: the few file functions the engine
// calls, over the C library. Delete after rebasing.
#include "platform/sys_file.h"

#include <cstdio>

namespace {
FILE* open_files[16];
}

int sys_file_exists(const char* name) {
    FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
        return 0;
    }
    std::fclose(f);
    return 1;
}

int sys_file_open_write(const char* name) {
    for (int i = 1; i < 16; ++i) {
        if (open_files[i] == nullptr) {
            open_files[i] = std::fopen(name, "wb");
            return open_files[i] != nullptr ? i : 0;
        }
    }
    return 0;
}

int sys_file_write(int handle, const void* buffer, int length) {
    return static_cast<int>(std::fwrite(buffer, 1, length, open_files[handle]));
}

void sys_file_close(int handle) {
    std::fclose(open_files[handle]);
    open_files[handle] = nullptr;
}
