#pragma once

// A dynamic array of ints for the physics solver. Contents are not cleared on
// allocation. Not safe for concurrent use.
class IntArray {
public:
    IntArray() = default;
    ~IntArray();
    IntArray(const IntArray&) = delete;
    IntArray& operator=(const IntArray&) = delete;

    // Frees the old data and allocates count ints. Result: 0, or -1 (empty
    // array) for a negative or too large count or a heap that cannot serve it.
    int create(int count);
    // Frees the data and zeroes the count.
    void destroy();
    // create, but only when the count changes (the contents are then lost).
    int resize(int count);
    // Copies count ints from source, starting at sourceIndex, to this array
    // starting at targetIndex; the ranges may overlap. Result: 0, or -1 (nothing
    // copied) when either range is outside its array.
    int copyRange(const IntArray& source, int sourceIndex, int count, int targetIndex);

    int count() const { return size; }
    int* data() { return values; }
    const int* data() const { return values; }
    int& operator[](int index) { return values[index]; }
    int operator[](int index) const { return values[index]; }

private:
    int size = 0;
    int* values = nullptr;
};
