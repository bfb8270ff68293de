#pragma once

#include <cstdint>

// The serialisable side of the records that make up a class file: the constant
// pool and its entries, the field, method and tree tables and the tree nodes.
// Every number is written field by field as a little-endian 32-bit word, so
// the bytes are the same on every machine.
//
// A reader is given the bytes that remain of its chunk and never looks past
// them; it answers how many it used or why it stopped.
enum {
    IO_TRUNCATED = -1, // the object runs past the bytes given
    IO_DAMAGED = -2,   // the bytes cannot be such an object
};

class IoObject {
public:
    virtual ~IoObject() = default;
    // The number of bytes ioWrite writes.
    virtual int ioSize() const = 0;
    // Writes the object at buffer, which has room for ioSize bytes. Result: the
    // bytes written.
    virtual int ioWrite(std::uint8_t* buffer) const = 0;
    // Reads the object from at most available bytes at buffer. Result: the
    // bytes used, IO_TRUNCATED or IO_DAMAGED. A failed read may leave the object
    // partly filled; its owner deletes it.
    virtual int ioRead(const std::uint8_t* buffer, int available) = 0;
};
