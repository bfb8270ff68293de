// The global operator new and delete of every program. All forms take their
// blocks from sys_alloc's heap and answer null instead of throwing; the build's
// -fcheck-new makes every new-expression test for it.

#include "platform/sys_memory.h"

#include <cstddef>
#include <new>

namespace {

void* alloc_checked(std::size_t size) {
    // sys_alloc takes an int: a larger request must fail, never wrap to a smaller block.
    if (size > 2147483647UL) {
        return nullptr;
    }
    return sys_alloc(static_cast<int>(size));
}

void* alloc_aligned(std::size_t size, std::align_val_t alignment) {
    if (size == 0 || size > 2147483647UL) {
        return nullptr;
    }
    return sys_os_alloc_aligned(size, static_cast<std::size_t>(alignment));
}

} // namespace

// The throwing forms never throw here; g++ warns that they may return null.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wnew-returns-null"

void* operator new(std::size_t size) {
    return alloc_checked(size);
}
void* operator new[](std::size_t size) {
    return alloc_checked(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return alloc_checked(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return alloc_checked(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return alloc_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return alloc_aligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return alloc_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return alloc_aligned(size, alignment);
}

#pragma GCC diagnostic pop

void operator delete(void* block) noexcept {
    sys_free(block);
}
void operator delete[](void* block) noexcept {
    sys_free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    sys_free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    sys_free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    sys_free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    sys_free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    sys_free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    sys_free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    sys_free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    sys_free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    sys_free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    sys_free(block);
}

// Proof for tests that this file is linked into the program.
extern "C" int sys_new_is_linked() {
    return 1;
}
