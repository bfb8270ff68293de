#pragma once

#include <cstdarg>

// A short list of typed values carried through an interface that takes one
// pointer (an object type's reCreate). Writer and reader agree on a letter
// format; every value in the buffer carries its type tag, so a reader whose
// format does not match stops instead of misreading.
//
// Buffer: the values one after another, every field 32 bits in host order:
//   'i'  tag 1, an int                                         8 bytes
//   'f'  tag 2, a float (passed as double, narrowed)           8 bytes
//   'd'  tag 3, a double (at a 4-aligned offset)              12 bytes
//   's'  tag 4, size, then size bytes: the string, its zero   8 + size bytes
//        and zero padding; size = length + 4 rounded down to a multiple of 4
// Other letters take no value. The pack keeps the buffer's byte length and a
// read stops at its end, so a reader that asks for more values than were
// written leaves the extra variables as they were.
class ArgPack {
public:
    ArgPack() = default;
    ~ArgPack();
    ArgPack(const ArgPack&) = delete;
    ArgPack& operator=(const ArgPack&) = delete;

    // Frees the old buffer and writes one tagged value per letter of format,
    // taking "i" as int, "f" and "d" as double, "s" as const char* (null counts
    // as ""). Result: the buffer's byte length; 0 when the format has no value
    // letters or the heap cannot serve the buffer (the pack is then empty).
    int build(const char* format, ...);
    // Walks format and the buffer together, storing each value through the next
    // pointer: "i" int*, "f" float*, "d" double*, "s" char* (room for the whole
    // string); a null pointer skips its value. Stops at the first value whose
    // tag is not the letter's, and at the end of the buffer. Result: the number
    // of values read.
    int read(const char* format, ...) const;
    // Frees the buffer.
    void clear();

    const void* data() const { return buffer; }
    int size() const { return length; }

private:
    unsigned char* buffer = nullptr;
    int length = 0;
};

// The writing engine of ArgPack::build: with a target, writes the values of
// args as format gives them; with a null target only measures. Result: the
// number of bytes the values take, or -1 when that exceeds 0x3FFFFFFF.
int sys_argpack_encode(void* target, const char* format, va_list args);
