/*
 * Splits a buffer into tagged chunks and hands one class to the sink for each TREE chunk. A chunk
 * is four tag bytes, a little-endian 32-bit size and that many bytes of contents. CONS, FILD, MTHD
 * and CLSS only fill the PendingClass, and TREE completes it, so CONS and CLSS must come before
 * their TREE, and FILD and MTHD after the CONS they belong to. The first failure ends the walk;
 * classes already handed over stay with the sink.
 */
#include "script/runtime/ClassChunkReader.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_text.h"
#include "script/compiler/ATree.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"
#include "script/runtime/vm_fatal.h"

#include <cstring>

namespace {

// The order must match the enum below, since tags index this array; TAG_UNKNOWN, being last, is
// also the number of tags.
const char* const kTags[] = {"TUFA", "CONS", "FILD", "MTHD", "CLSS", "TREE"};
enum { TAG_TUFA, TAG_CONS, TAG_FILD, TAG_MTHD, TAG_CLSS, TAG_TREE, TAG_UNKNOWN };

// Reads four bytes without a length, so the caller must have checked that they are there.
int tag_of(const std::uint8_t* bytes) {
    for (int i = 0; i < TAG_UNKNOWN; ++i) {
        if (std::memcmp(bytes, kTags[i], 4) == 0) {
            return i;
        }
    }
    return TAG_UNKNOWN;
}

// The records read since the previous class, released when the reader stops.
struct PendingClass {
    ConstantPool* pool = nullptr;
    FieldTable* fields = nullptr;
    MethodTable* methods = nullptr;
    bool haveIndices = false;
    int thisIndex = 0;
    // Negative stands for no superclass, as the Class constructor reads it.
    int superIndex = -1;

    void forgetTables() {
        delete fields;
        delete methods;
        // Cleared because the destructor calls this again and must not delete the tables twice.
        fields = nullptr;
        methods = nullptr;
    }
    ~PendingClass() {
        forgetTables();
        delete pool;
    }
};

// Reads one chunk's contents. Result: the bytes used, or an IO_ failure.
// message is set for failures of their own.
int read_chunk(int tag, const std::uint8_t* body, int size, PendingClass& pending,
               ClassChunkSink& sink, const char*& message) {
    switch (tag) {
    case TAG_TUFA:
        return size < 4 ? IO_TRUNCATED : 4;
    case TAG_CONS: {
        // A new pool discards the pending tables too, as their entries are indices into the old
        // one.
        pending.forgetTables();
        delete pending.pool;
        pending.pool = new ConstantPool;
        // The pool is already stored in pending, so when reading fails PendingClass still releases
        // it.
        return pending.pool == nullptr ? IO_DAMAGED : pending.pool->ioRead(body, size);
    }
    case TAG_FILD:
        delete pending.fields;
        pending.fields = new FieldTable;
        return pending.fields == nullptr ? IO_DAMAGED : pending.fields->ioRead(body, size);
    case TAG_MTHD:
        delete pending.methods;
        pending.methods = new MethodTable;
        return pending.methods == nullptr ? IO_DAMAGED : pending.methods->ioRead(body, size);
    case TAG_CLSS:
        if (size < 8) {
            return IO_TRUNCATED;
        }
        pending.thisIndex = static_cast<int>(sys_read_u32le(body));
        // The cast turns a stored 0xFFFFFFFF into -1, which means no superclass.
        pending.superIndex = static_cast<int>(sys_read_u32le(body + 4));
        pending.haveIndices = true;
        return 8;
    default:
        break;
    }
    // Only TREE gets here, because the caller stops at unknown tags.
    if (pending.pool == nullptr) {
        message = "TREE without CONS";
        return IO_DAMAGED;
    }
    if (!pending.haveIndices) {
        message = "TREE without CLSS";
        return IO_DAMAGED;
    }
    auto* classTree = new ATree;
    auto* trees = new TreeTable;
    int used =
        classTree != nullptr && trees != nullptr ? classTree->ioRead(body, size) : IO_DAMAGED;
    // The table follows the class tree in the same chunk. If the tree failed, its negative code is
    // passed on and the table is not read, so one test covers both and frees both objects.
    int tableUsed = used < 0 ? used : trees->ioRead(body + used, size - used);
    if (tableUsed < 0) {
        delete classTree;
        delete trees;
        return tableUsed;
    }
    ClassChunks chunks;
    chunks.classTree = classTree;
    chunks.pool = pending.pool;
    chunks.trees = trees;
    chunks.fields = pending.fields;
    chunks.methods = pending.methods;
    chunks.thisIndex = pending.thisIndex;
    chunks.superIndex = pending.superIndex;
    // The sink takes these records over, so they are cleared first or PendingClass would delete
    // them as well. The next class therefore needs a CONS and a CLSS of its own.
    pending.pool = nullptr;
    pending.fields = nullptr;
    pending.methods = nullptr;
    pending.haveIndices = false;
    sink.takeClass(chunks);
    return used + tableUsed;
}

} // namespace

int vm_read_class_chunks(const std::uint8_t* data, int size, ClassChunkSink& sink) {
    // The message is formed after the pending records are gone, so a fatal end
    // leaves nothing behind.
    char failure[64] = {0};
    int classes = 0;
    // Starting as unknown makes empty data fail with "last chunk is not TREE".
    int lastTag = TAG_UNKNOWN;
    {
        PendingClass pending;
        int at = 0;
        while (at < size && failure[0] == 0) {
            if (size - at < 8) {
                sys_snprintf(failure, sizeof(failure), "%s", "truncated chunk header");
                break;
            }
            int tag = tag_of(data + at);
            if (tag == TAG_UNKNOWN) {
                sys_snprintf(failure, sizeof(failure), "%s", "unknown chunk");
                break;
            }
            std::uint32_t chunkSize = sys_read_u32le(data + at + 4);
            // The header test above keeps size - at - 8 from going negative, and comparing without
            // adding to chunkSize avoids overflow. With 20 bytes left, a chunk may hold at most
            // 12.
            if (chunkSize > static_cast<std::uint32_t>(size - at - 8)) {
                sys_snprintf(failure, sizeof(failure), "truncated chunk %s", kTags[tag]);
                break;
            }
            int body = static_cast<int>(chunkSize);
            const char* message = nullptr;
            int used = read_chunk(tag, data + at + 8, body, pending, sink, message);
            // A message of its own comes together with IO_DAMAGED, so it has to be tested before
            // the codes.
            if (message != nullptr) {
                sys_snprintf(failure, sizeof(failure), "%s", message);
            } else if (used == IO_TRUNCATED) {
                sys_snprintf(failure, sizeof(failure), "truncated chunk %s", kTags[tag]);
            } else if (used < 0) {
                sys_snprintf(failure, sizeof(failure), "damaged chunk %s", kTags[tag]);
            } else if (used != body) {
                sys_snprintf(failure, sizeof(failure), "size mismatch in chunk %s", kTags[tag]);
            } else if (tag == TAG_TREE) {
                ++classes;
            }
            lastTag = tag;
            at += 8 + body;
        }
        if (failure[0] == 0 && lastTag != TAG_TREE) {
            sys_snprintf(failure, sizeof(failure), "%s", "last chunk is not TREE");
        }
    }
    if (failure[0] != 0) {
        vm_fatal("JavaMachine::addClass: %s", failure);
        return -1;
    }
    return classes;
}
