/*
 * Checks vm_read_class_chunks, which reads a stream of tagged chunks and hands one class to a sink
 * for each "TREE" that completes it. The fixture holds a stream of two classes, A and B, with the
 * span of each chunk, and the tests join, cut or patch those chunks into new streams. The patches
 * rest on one layout: a 4-byte tag, a 4-byte little-endian size, then the data, so offset 4 is the
 * size and offset 8 the first data word.
 */
#include "script/runtime/ClassChunkReader.h"

#include "platform/sys_byteorder.h"
#include "script/compiler/ATree.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"
#include "tests/fixtures/script_class_stream.h"
#include "tests/script/script_fatal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps what the reader hands over and frees it at the end.
class CollectingSink : public ClassChunkSink {
public:
    ~CollectingSink() override {
        for (ClassChunks& chunks : classes) {
            script_fixture_delete(chunks);
        }
    }
    // Copies the record only; the pool and tables behind its pointers now belong to this sink, and
    // its destructor frees them.
    void takeClass(const ClassChunks& chunks) override { classes.push_back(chunks); }
    std::vector<ClassChunks> classes;
};

// Reads bytes from a block of exactly their size, so that a read past them is
// caught by the address sanitizer.
int read_exact(const Bytes& bytes, ClassChunkSink& sink) {
    // Stays null for an empty stream, which is then read as a null pointer with size 0.
    std::unique_ptr<std::uint8_t[]> copy;
    if (!bytes.empty()) {
        copy = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.get());
    }
    return vm_read_class_chunks(copy.get(), static_cast<int>(bytes.size()), sink);
}

// For callers that need only the count or the failure; the classes handed over go with the local
// sink.
int read_exact(const Bytes& bytes) {
    CollectingSink sink;
    return read_exact(bytes, sink);
}

class ClassChunkReaderTest : public testing::Test {
protected:
    // The whole chunk (header and data) at position n of the stream.
    Bytes chunk(int n) const {
        const ScriptChunkSpan& span = spans[static_cast<std::size_t>(n)];
        // span.size counts the data alone, so the 8 bytes of the header are added.
        return Bytes(stream.begin() + span.offset, stream.begin() + span.offset + 8 + span.size);
    }
    Bytes join(std::initializer_list<int> chunks) const {
        Bytes out;
        for (int n : chunks) {
            Bytes part = chunk(n);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    Bytes prefix(int length) const { return Bytes(stream.begin(), stream.begin() + length); }

    // Has to stay declared before spans: members are initialised in the order of declaration, and
    // spans is computed from this stream.
    Bytes stream = script_fixture_two_class_stream();
    std::vector<ScriptChunkSpan> spans = script_fixture_chunks(stream);
};

// Positions of the chunks in the fixture stream, used as indices into spans. The order must match
// the order in which the stream is written: six chunks for A, then six for B, which makes B_TREE
// 11.
enum {
    A_TUFA,
    A_CONS,
    A_FILD,
    A_MTHD,
    A_CLSS,
    A_TREE,
    B_TUFA,
    B_CONS,
    B_FILD,
    B_MTHD,
    B_CLSS,
    B_TREE
};

} // namespace

TEST_F(ClassChunkReaderTest, TheTwoClassStreamReadsIntoEqualRecordsAndWritesBackTheSameBytes) {
    ASSERT_EQ(spans.size(), 12u);
    CollectingSink sink;
    ASSERT_EQ(read_exact(stream, sink), 2);
    ASSERT_EQ(sink.classes.size(), 2u);
    ClassChunks expected[2] = {script_fixture_class_a(), script_fixture_class_b()};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(script_fixture_difference(sink.classes[i], expected[i]), "") << "class " << i;
    }
    EXPECT_EQ(sink.classes[0].superIndex, -1);
    // Index 3 is a class entry in B's own pool, and the next line follows it to the name "LA;".
    EXPECT_EQ(sink.classes[1].superIndex, 3);
    EXPECT_STREQ(sink.classes[1].pool->getUtf8(sink.classes[1].pool->getClass(3)), "LA;");
    EXPECT_EQ(script_fixture_stream(sink.classes.data(), 2), stream);
    script_fixture_delete(expected[0]);
    script_fixture_delete(expected[1]);
}

// "TUFA" is skipped whatever its value; "CONS" forgets the tables read so
// far; a class without "FILD" or "MTHD" has none.
TEST_F(ClassChunkReaderTest, ChunksBeforeTheTreeMakeUpOneClass) {
    Bytes odd = chunk(A_TUFA);
    // Offset 8 skips the header and hits the first data word of "TUFA".
    sys_write_u32le(odd.data() + 8, 0xDEADBEEF);
    Bytes stream2 = odd;
    // A's "FILD" and "MTHD" stand before its "CONS", which drops them, so class 0 has neither. B
    // comes without both, and without a "TUFA", and still makes a class.
    Bytes rest = join({A_FILD, A_MTHD, A_CONS, A_CLSS, A_TREE, B_CONS, B_CLSS, B_TREE});
    stream2.insert(stream2.end(), rest.begin(), rest.end());
    CollectingSink sink;
    ASSERT_EQ(read_exact(stream2, sink), 2);
    EXPECT_EQ(sink.classes[0].fields, nullptr);
    EXPECT_EQ(sink.classes[0].methods, nullptr);
    EXPECT_EQ(sink.classes[0].pool->count(), 6);
    EXPECT_EQ(sink.classes[1].fields, nullptr);
    EXPECT_EQ(sink.classes[1].thisIndex, 1);
    EXPECT_EQ(sink.classes[1].trees->count(), 1);
}

struct DamageRow {
    std::string name;
    Bytes bytes;
    std::string message;
};

// Every damaged stream ends in a fatal message and reads nothing outside its
// bytes; the cut right after A's "TREE" is a whole stream of A alone.
TEST_F(ClassChunkReaderTest, DamagedStreamsEndInAFatalMessage) {
    const std::string lead = "!JavaMachine::addClass: ";
    std::vector<DamageRow> rows;
    rows.push_back({"empty", {}, lead + "last chunk is not TREE"});
    // Cuts each chunk at up to three places: behind its data, inside its header and halfway
    // through its data.
    for (std::size_t n = 0; n < spans.size(); ++n) {
        const ScriptChunkSpan& span = spans[n];
        const std::string where = std::to_string(n) + " " + span.tag;
        // Two cuts are left out because they damage nothing: the one after A's "TREE" leaves a
        // complete class, and the one after the last chunk leaves the whole stream.
        if (n != A_TREE && n + 1 != spans.size()) {
            rows.push_back({"cut after " + where, prefix(span.offset + 8 + span.size),
                            lead + "last chunk is not TREE"});
        }
        // Five bytes are the tag and one byte of the size. The header is incomplete, so the
        // message names no tag.
        rows.push_back({"cut in the header of " + where, prefix(span.offset + 5),
                        lead + "truncated chunk header"});
        rows.push_back({"cut in the data of " + where, prefix(span.offset + 8 + span.size / 2),
                        lead + "truncated chunk " + span.tag});
    }

    Bytes hugeCount = stream;
    // The pool's entry count is the first data word of "CONS".
    sys_write_u32le(hugeCount.data() + spans[A_CONS].offset + 8, 0x7FFFFFFF);
    rows.push_back({"pool count 0x7FFFFFFF", hugeCount, lead + "truncated chunk CONS"});

    Bytes longText = stream;
    // Offset 16 is the length of the first pool entry, behind 8 bytes of header, 4 of count and 4
    // of tag. It now claims 4096 bytes.
    sys_write_u32le(longText.data() + spans[B_CONS].offset + 16, 0x1000);
    rows.push_back({"Utf8 length past the end", longText, lead + "truncated chunk CONS"});

    // B's code tree without its last end word, the chunk size telling the truth.
    Bytes noEnd = prefix(static_cast<int>(stream.size()) - 4);
    // Lowers the size field by the 4 bytes cut off, so the chunk ends exactly where the stream
    // does and the failure has to come from reading the tree.
    sys_write_u32le(noEnd.data() + spans[B_TREE].offset + 4,
                    static_cast<std::uint32_t>(spans[B_TREE].size - 4));
    rows.push_back({"tree without its end words", noEnd, lead + "truncated chunk TREE"});

    rows.push_back(
        {"TREE before any CONS", join({A_TUFA, A_CLSS, A_TREE}), lead + "TREE without CONS"});
    rows.push_back(
        {"TREE without CLSS", join({A_TUFA, A_CONS, A_TREE}), lead + "TREE without CLSS"});
    // Handing over A uses up its pool; B's "TREE" cannot fall back on it.
    rows.push_back({"second TREE without its own CONS",
                    join({A_TUFA, A_CONS, A_CLSS, A_TREE, B_CLSS, B_TREE}),
                    lead + "TREE without CONS"});

    Bytes longClss = chunk(A_CLSS);
    // The size is raised to 12 and four zero bytes are added to match. The chunk is complete, but
    // data is left over once its fields are read.
    sys_write_u32le(longClss.data() + 4, 12);
    longClss.insert(longClss.end(), {0, 0, 0, 0});
    Bytes padded = join({A_TUFA, A_CONS});
    padded.insert(padded.end(), longClss.begin(), longClss.end());
    Bytes tree = chunk(A_TREE);
    padded.insert(padded.end(), tree.begin(), tree.end());
    rows.push_back({"CLSS longer than its data", padded, lead + "size mismatch in chunk CLSS"});

    Bytes shortPool = join({A_TUFA, A_CONS, A_CLSS, A_TREE});
    // A's pool has 6 entries. Told to expect 5, the reader stops before the sixth, whose bytes
    // remain unread.
    sys_write_u32le(shortPool.data() + spans[A_CONS].offset + 8, 5);
    rows.push_back(
        {"pool count below its entries", shortPool, lead + "size mismatch in chunk CONS"});

    Bytes treeStart = stream;
    sys_write_u32le(treeStart.data() + spans[A_TREE].offset + 8, 0);
    rows.push_back({"tree starting with an end word", treeStart, lead + "damaged chunk TREE"});

    Bytes unknown = stream;
    // The bad tag replaces B's first one, so A has been read in full by the time it is met.
    std::copy_n("KCLA", 4, unknown.begin() + spans[B_TUFA].offset);
    rows.push_back({"unknown tag", unknown, lead + "unknown chunk"});

    Bytes badTag = stream;
    // Offset 12 is the tag of the first pool entry, behind the header and the count. The pool's
    // own reader reports it, hence the message without the usual lead.
    sys_write_u32le(badTag.data() + spans[A_CONS].offset + 12, 6);
    rows.push_back({"pool entry of tag 6", badTag, "!ConstantPool::ioRead: unknown CPN type: 6"});

    for (const DamageRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_VM_FATAL(read_exact(row.bytes), row.message);
    }

    // The cut that the loop above left out: it reads as one class, without a message.
    CollectingSink sink;
    EXPECT_EQ(read_exact(prefix(spans[A_TREE].offset + 8 + spans[A_TREE].size), sink), 1);
    EXPECT_EQ(sink.classes.size(), 1u);
}
