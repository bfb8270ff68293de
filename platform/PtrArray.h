#pragma once

// A pool of fixed-size elements in blocks of 32 that never move: blocks are
// never reallocated, only the array of block pointers grows, so an element
// keeps its address for the pool's life. Given-back elements form a free list
// that is served first, last given back first out.
//
// The free list is linked through each free element's first 4 bytes by element
// number (number + 1; 0 ends the list), so elements as small as 4 bytes work and
// a block is exactly 32 times the element size. Taking is constant time;
// giving back finds the element's number by looking through the block array,
// newest block first. Elements are aligned as the
// heap aligns blocks when the element size is a multiple of that alignment.
// Not safe for concurrent use.
class PtrArray {
public:
    static constexpr int kBlockElements = 32;

    // A pool of elements of elementSize bytes (at least 4; smaller sizes are
    // raised to 4). Nothing is allocated until the first take.
    explicit PtrArray(int elementSize);
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // An element, contents undefined: the most recently given-back one, else
    // the next fresh one (a new block when all are handed out). Null when the
    // heap cannot serve a new block.
    void* take();
    // Puts element, which take gave and which is not free, at the front of the
    // free list. Null and addresses outside the pool's blocks are ignored.
    void give(void* element);
    // Frees every block and the block array and empties the pool; every element
    // becomes invalid.
    void freeAll();

    int elementSize() const { return size; }
    int blockCount() const { return blocks; }
    // Fresh elements handed out so far (given-back ones are not subtracted).
    int usedCount() const { return used; }
    int capacity() const { return capacityCount; }

private:
    unsigned char* element(unsigned number) const;
    // The number of the element at address, or -1 when it is not one of ours.
    long numberOf(const void* address) const;

    unsigned char** blockArray = nullptr;
    int blocks = 0;
    int used = 0;
    int capacityCount = 0;
    unsigned freeHead = 0; // number + 1 of the first free element, 0 for none
    int size;
};
