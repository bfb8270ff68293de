#include "platform/T_Container.h"

#include "platform/ErrorLog.h"
#include "platform/sys_memory.h"

T_Container::~T_Container() {
    sys_free(items);
}

int T_Container::reserve(int n) {
    if (room >= n) {
        return 0;
    }
    long grown = static_cast<long>(room) + n;
    long bytes = grown * static_cast<long>(sizeof(void*));
    if (bytes > 0x7FFFFFFFL) {
        return -1;
    }
    auto* moved = static_cast<void**>(sys_realloc(items, static_cast<int>(bytes)));
    if (moved == nullptr) {
        return -1;
    }
    items = moved;
    room = static_cast<int>(grown);
    return 0;
}

int T_Container::pushGrowing(void* item) {
    if (used == 0x7FFFFFFF || reserve(used + 1) != 0) {
        return -1;
    }
    items[used++] = item;
    return 0;
}

void* T_Container::underflow() {
    ErrorLog::report(-1, "!T_Container: underflow");
    return nullptr;
}
