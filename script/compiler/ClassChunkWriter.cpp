/*
 * Serialises compiled classes into a stream of tagged chunks. Sizes are computed in a first pass
 * that also checks the required parts, and the second pass writes the same chunks in the same
 * order. The two passes must stay in step: a chunk added to or left out of one needs the same
 * change in the other, or the caller's buffer will not match the output.
 */
#include "script/compiler/ClassChunkWriter.h"

#include "platform/sys_byteorder.h"
#include "script/compiler/ATree.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"

#include <cstring>

namespace {

constexpr std::uint32_t kFormatVersion = 0x00010000u;
// Four tag bytes and a four-byte size; the size stored in a chunk does not count this header.
constexpr int kHeader = 8;

int tree_chunk_size(const ClassChunks& chunk) {
    // A missing tree table takes one zero word, hence the 4.
    return chunk.classTree->ioSize() + (chunk.trees != nullptr ? chunk.trees->ioSize() : 4);
}

int class_size(const ClassChunks& chunk) {
    // The fixed part comes to 44 bytes: 12 for "TUFA", 8 for the "CONS" header, 16 for "CLSS" and
    // 8 for the "TREE" header.
    int size = kHeader + 4;
    size += kHeader + chunk.pool->ioSize();
    if (chunk.fields != nullptr && chunk.fields->count() > 0) {
        size += kHeader + chunk.fields->ioSize();
    }
    if (chunk.methods != nullptr && chunk.methods->count() > 0) {
        size += kHeader + chunk.methods->ioSize();
    }
    size += kHeader + 8;
    size += kHeader + tree_chunk_size(chunk);
    return size;
}

std::uint8_t* chunk_header(std::uint8_t* out, const char* tag, int size) {
    std::memcpy(out, tag, 4);
    sys_write_u32le(out + 4, static_cast<std::uint32_t>(size));
    return out + kHeader;
}

std::uint8_t* write_object(std::uint8_t* out, const char* tag, const IoObject& object) {
    std::uint8_t* body = chunk_header(out, tag, object.ioSize());
    // Advances by what ioWrite reports, while the header holds what ioSize promised, so each
    // object must keep the two equal.
    return body + object.ioWrite(body);
}

} // namespace

int vm_class_chunks_size(const ClassChunks* classes, int count) {
    int size = 0;
    for (int i = 0; i < count; ++i) {
        if (classes[i].classTree == nullptr || classes[i].pool == nullptr) {
            return -1;
        }
        size += class_size(classes[i]);
    }
    return size;
}

int vm_write_class_chunks(const ClassChunks* classes, int count, std::uint8_t* out) {
    // Checks every class before the first byte goes out, so a bad class late in the array leaves
    // the buffer untouched.
    if (vm_class_chunks_size(classes, count) < 0) {
        return -1;
    }
    std::uint8_t* at = out;
    for (int i = 0; i < count; ++i) {
        const ClassChunks& chunk = classes[i];
        at = chunk_header(at, "TUFA", 4);
        sys_write_u32le(at, kFormatVersion);
        at += 4;
        at = write_object(at, "CONS", *chunk.pool);
        if (chunk.fields != nullptr && chunk.fields->count() > 0) {
            at = write_object(at, "FILD", *chunk.fields);
        }
        if (chunk.methods != nullptr && chunk.methods->count() > 0) {
            at = write_object(at, "MTHD", *chunk.methods);
        }
        at = chunk_header(at, "CLSS", 8);
        sys_write_u32le(at, static_cast<std::uint32_t>(chunk.thisIndex));
        sys_write_u32le(at + 4, static_cast<std::uint32_t>(chunk.superIndex));
        at += 8;
        at = chunk_header(at, "TREE", tree_chunk_size(chunk));
        at += chunk.classTree->ioWrite(at);
        if (chunk.trees != nullptr) {
            at += chunk.trees->ioWrite(at);
        } else {
            sys_write_u32le(at, 0);
            at += 4;
        }
    }
    return static_cast<int>(at - out);
}
