#pragma once

#include "script/runtime/ClassChunks.h"

#include <cstdint>

// The class writer: one group of chunks per class, in the order given, each
// group "TUFA" (u32 0x00010000), "CONS", "FILD" (only when the class has a
// field), "MTHD" (only when it has a method or constructor), "CLSS" and
// "TREE" (the class tree, then the tree table; a missing tree table is written
// as an empty one). Chunks are u32 tag (four characters in byte order), u32
// size and the data, little-endian.

// The bytes vm_write_class_chunks writes for count classes; -1 when a class
// has no class tree or no pool.
int vm_class_chunks_size(const ClassChunks* classes, int count);
// Writes the stream into out, which has room for vm_class_chunks_size bytes.
// Result: the bytes written, or -1 as vm_class_chunks_size (nothing written).
int vm_write_class_chunks(const ClassChunks* classes, int count, std::uint8_t* out);
