/*
 * Wraps the C runtime's allocator in two layers. The sys_os functions pass requests on and count
 * them per thread; the sys functions above them take signed sizes and filter out null blocks and
 * sizes of 0 or less first.
 */
#include "platform/sys_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// One counter per thread, so it needs no lock and other threads do not disturb a test.
constinit thread_local unsigned long heap_takes = 0;

} // namespace

unsigned long sys_heap_takes() {
    return heap_takes;
}

void* sys_os_alloc(unsigned long size) {
    ++heap_takes;
    return std::malloc(size);
}

void* sys_os_realloc(void* block, unsigned long size) {
    ++heap_takes;
    return std::realloc(block, size);
}

void sys_os_free(void* block) {
    std::free(block);
}

void* sys_os_alloc_aligned(unsigned long size, unsigned long alignment) {
    ++heap_takes;
    void* block = nullptr;
    // posix_memalign rejects alignments below a pointer's size: with 8-byte pointers, 4 becomes 8.
    if (alignment < sizeof(void*)) {
        alignment = sizeof(void*);
    }
    if (posix_memalign(&block, alignment, size) != 0) {
        return nullptr;
    }
    return block;
}

void* sys_alloc(int size) {
    if (size <= 0) {
        return nullptr;
    }
    return sys_os_alloc(static_cast<unsigned long>(size));
}

void* sys_realloc(void* block, int size) {
    if (block == nullptr) {
        return sys_os_alloc(size > 0 ? static_cast<unsigned long>(size) : 0UL);
    }
    // The runtime's realloc to 0 bytes frees the block and answers null, which a
    // caller reads as "failed, block still valid": refuse it instead.
    if (size <= 0) {
        return nullptr;
    }
    return sys_os_realloc(block, static_cast<unsigned long>(size));
}

void sys_free(void* block) {
    if (block != nullptr) {
        sys_os_free(block);
    }
}

int sys_zero(void* memory, unsigned bytes) {
    auto* p = static_cast<unsigned char*>(memory);
    const std::uint32_t zero = 0;
    unsigned words = bytes / 4;
    for (unsigned i = 0; i < words; ++i) {
        std::memcpy(p + i * 4, &zero, 4);
    }
    // The bytes left after the whole words: for 10 bytes, two words cover 0 to 7 and this clears 8
    // and 9.
    for (unsigned i = words * 4; i < bytes; ++i) {
        p[i] = 0;
    }
    return 0;
}
