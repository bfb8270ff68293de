/*
 * Hands out fixed-size elements and takes them back for reuse. take prefers the free list, then
 * the next number not yet used, and allocates a block when both run out. give turns an address
 * back into a number through numberOf and links the element in. Numbers rather than pointers tie
 * these steps together.
 */
#include "platform/PtrArray.h"

#include "platform/sys_memory.h"

#include <cstdint>
#include <cstring>

PtrArray::PtrArray(int elementSize) : size(elementSize < 4 ? 4 : elementSize) {}

PtrArray::~PtrArray() {
    freeAll();
}

// The number must lie within the allocated blocks. With 8-byte elements, number 70 is in block 2
// at offset 6 * 8 = 48.
unsigned char* PtrArray::element(unsigned number) const {
    return blockArray[number / kBlockElements] +
           static_cast<std::size_t>(number % kBlockElements) * size;
}

void* PtrArray::take() {
    if (freeHead != 0) {
        unsigned char* free = element(freeHead - 1);
        std::uint32_t following;
        // Copied as bytes because an element of, say, 5 bytes need not start at an address aligned
        // for a 32-bit read.
        std::memcpy(&following, free, sizeof(following));
        freeHead = following;
        return free;
    }
    if (used == capacityCount) {
        long blockBytes = static_cast<long>(size) * kBlockElements;
        long arrayBytes = static_cast<long>(blocks + 1) * static_cast<long>(sizeof(void*));
        if (blockBytes > 0x7FFFFFFFL || arrayBytes > 0x7FFFFFFFL ||
            capacityCount > 0x7FFFFFFF - kBlockElements) {
            return nullptr;
        }
        auto* block = static_cast<unsigned char*>(sys_alloc(static_cast<int>(blockBytes)));
        if (block == nullptr) {
            return nullptr;
        }
        auto* grown =
            static_cast<unsigned char**>(sys_realloc(blockArray, static_cast<int>(arrayBytes)));
        if (grown == nullptr) {
            sys_free(block);
            return nullptr;
        }
        // Members change once both allocations have succeeded, so a failed take leaves the counts
        // as they were.
        blockArray = grown;
        blockArray[blocks++] = block;
        capacityCount += kBlockElements;
    }
    return element(static_cast<unsigned>(used++));
}

long PtrArray::numberOf(const void* address) const {
    auto* byte = static_cast<const unsigned char*>(address);
    // Compared as integers, since ordering pointers into different blocks has no defined result.
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(byte);
    std::size_t blockBytes = static_cast<std::size_t>(size) * kBlockElements;
    // Newest blocks first: recently taken elements are the likeliest to return.
    for (int b = blocks - 1; b >= 0; --b) {
        std::uintptr_t start = reinterpret_cast<std::uintptr_t>(blockArray[b]);
        if (at >= start && at - start < blockBytes) {
            std::size_t offset = at - start;
            // An address inside an element, not at its start, is refused.
            if (offset % static_cast<std::size_t>(size) != 0) {
                return -1;
            }
            long number = static_cast<long>(b) * kBlockElements + static_cast<long>(offset / size);
            return number < used ? number : -1;
        }
    }
    return -1;
}

void PtrArray::give(void* element) {
    if (element == nullptr) {
        return;
    }
    long number = numberOf(element);
    if (number < 0) {
        return;
    }
    // The old head goes into the element before the head moves: giving back number 4 to an empty
    // list writes 0 and sets freeHead to 5.
    std::uint32_t following = freeHead;
    std::memcpy(element, &following, sizeof(following));
    freeHead = static_cast<unsigned>(number) + 1;
}

void PtrArray::freeAll() {
    for (int b = 0; b < blocks; ++b) {
        sys_free(blockArray[b]);
    }
    sys_free(blockArray);
    blockArray = nullptr;
    blocks = 0;
    used = 0;
    capacityCount = 0;
    freeHead = 0;
}
