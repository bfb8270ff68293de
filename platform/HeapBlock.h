#pragma once

// One owned block of the heap and a word its owner uses freely (typically the
// block's size). Not copyable: exactly one HeapBlock frees the block.
class HeapBlock {
public:
    HeapBlock() = default;
    ~HeapBlock() { release(); }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;

    // Takes ownership of block (from sys_alloc), freeing the one held before.
    void reset(void* block, int word);
    // Frees the block when one is held and zeroes both words.
    void release();

    void* block() const { return owned; }
    int word() const { return extra; }

private:
    void* owned = nullptr;
    int extra = 0;
};
