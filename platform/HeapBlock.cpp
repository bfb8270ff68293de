/*
 * Holds one heap block; resetting to the same block keeps it and only replaces the word.
 */
#include "platform/HeapBlock.h"

#include "platform/sys_memory.h"

void HeapBlock::reset(void* block, int word) {
    if (block != owned) {
        release();
    }
    owned = block;
    extra = word;
}

void HeapBlock::release() {
    sys_free(owned);
    owned = nullptr;
    extra = 0;
}
