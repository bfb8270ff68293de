/*
 * Owns one heap block of ints whose count is stored only after a successful allocation, so a
 * failed create leaves an empty array.
 */
#include "platform/IntArray.h"

#include "platform/sys_memory.h"

#include <cstring>

IntArray::~IntArray() {
    destroy();
}

int IntArray::create(int count) {
    destroy();
    if (count < 0 || count > 0x7FFFFFFF / static_cast<int>(sizeof(int))) {
        return -1;
    }
    if (count > 0) {
        values = static_cast<int*>(sys_alloc(count * static_cast<int>(sizeof(int))));
        if (values == nullptr) {
            return -1;
        }
    }
    size = count;
    return 0;
}

void IntArray::destroy() {
    sys_free(values);
    values = nullptr;
    size = 0;
}

int IntArray::resize(int count) {
    if (count == size) {
        return 0;
    }
    return create(count);
}

int IntArray::copyRange(const IntArray& source, int sourceIndex, int count, int targetIndex) {
    // Subtracting count from the size avoids an overflow in index plus count: with size 10 and
    // count 4, the last valid start is 6.
    if (count < 0 || sourceIndex < 0 || targetIndex < 0 || sourceIndex > source.size - count ||
        targetIndex > size - count) {
        return -1;
    }
    // An empty array has a null block, which must not reach memmove.
    if (count > 0) {
        std::memmove(values + targetIndex, source.values + sourceIndex,
                     static_cast<std::size_t>(count) * sizeof(int));
    }
    return 0;
}
