#pragma once

#include "script/runtime/ClassChunks.h"

#include <cstdint>

// Takes the records of each class the reader finds; the class loader builds
// a Class from them.
class ClassChunkSink {
public:
    virtual ~ClassChunkSink() = default;
    // Called once per "TREE" chunk, in stream order. Every record in chunks
    // (a missing table is null) now belongs to the sink.
    virtual void takeClass(const ClassChunks& chunks) = 0;
};

// Reads a compiled class stream of size bytes: chunks of u32 tag, u32 size and
// size bytes, taken in order until the size is used up. "TUFA" is skipped;
// "CONS" reads a new pool and forgets any field or method table read so far;
// "FILD" and "MTHD" read a table; "CLSS" gives the class and superclass
// indices; "TREE" reads the class tree and the tree table and hands them with
// the pool, the tables and the indices to sink, which owns them from then on.
//
// Nothing is read outside the stream's bytes or a chunk's. Every failure is a
// fatal error (the result is then -1): "JavaMachine::addClass: unknown chunk";
// "... truncated chunk header" (fewer than 8 bytes left); "... truncated chunk
// XXXX" (a size beyond the stream, or contents running past the chunk);
// "... damaged chunk XXXX"; "... size mismatch in chunk XXXX" (contents ending
// before the chunk does); "... TREE without CONS" and "... TREE without CLSS"
// (since the previous class); "... last chunk is not TREE" (an empty stream
// too). Result: the number of classes handed to sink.
int vm_read_class_chunks(const std::uint8_t* data, int size, ClassChunkSink& sink);
