/*
 * Checks ConstantPool, the numbered list of texts, numbers and references that a class's records
 * and trees point into by index. The first tests cover its byte form, the sharing of equal
 * entries, lookups with and without the index array, and the refusals of bad input. The later ones
 * move a tree's payloads from one pool to another with importNames, and the PoolPackageTest cases
 * turn resource references into run-time ids and back. Those need real package files and an
 * initialised res_engine, which their fixture sets up and takes down.
 */
#include "script/runtime/ConstantPool.h"

#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "script/compiler/ATree.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The buffer has exactly ioSize bytes and ioWrite must return the same number, so each use also
// checks that the two agree.
std::vector<std::uint8_t> written(const ConstantPool& pool) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pool.ioSize()));
    EXPECT_EQ(pool.ioWrite(bytes.data()), pool.ioSize());
    return bytes;
}

// The bytes in a block of exactly their size, so a read past them is caught.
std::unique_ptr<std::uint8_t[]> exact_copy(const std::vector<std::uint8_t>& bytes) {
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

} // namespace

TEST(ConstantPool, OneUtf8WritesItsCountTagLengthBytesAndZero) {
    ConstantPool pool;
    // An empty pool is its 4-byte count alone.
    EXPECT_EQ(pool.ioSize(), 4);
    EXPECT_EQ(written(pool), std::vector<std::uint8_t>({0, 0, 0, 0}));
    EXPECT_EQ(pool.addUtf8("ab"), 0);
    // 4 bytes of count, 4 of tag, 4 of length, the 2 characters and a closing zero make 15. The
    // stored length is 2 and leaves the zero out.
    EXPECT_EQ(pool.ioSize(), 15);
    EXPECT_EQ(written(pool),
              std::vector<std::uint8_t>({1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x61, 0x62, 0}));
}

TEST(ConstantPool, FindOrAddReturnsTheFirstEqualEntryAndIndicesNeverChange) {
    ConstantPool pool;
    EXPECT_EQ(pool.addUtf8("ab"), 0);
    EXPECT_EQ(pool.addUtf8("ab"), 0);
    EXPECT_EQ(pool.addUtf8("abc"), 1);
    // Only the first two characters of "abc" count here, which makes the text equal to entry 0.
    EXPECT_EQ(pool.addUtf8("abc", 2), 0) << "by length and bytes";
    EXPECT_EQ(pool.addUtf8(nullptr), -1);
    EXPECT_EQ(pool.findUtf8("abc"), 1);
    EXPECT_EQ(pool.findUtf8("zz"), -1);
    EXPECT_EQ(pool.findUtf8(nullptr), -1);

    EXPECT_EQ(pool.addInteger(7), 2);
    EXPECT_EQ(pool.addInteger(7), 2);
    EXPECT_EQ(pool.addInteger(8), 3);
    EXPECT_EQ(pool.addResRef(0, 5), 4);
    EXPECT_EQ(pool.addResRef(0, 5), 4);
    // Another package index makes another entry, even with the same id.
    EXPECT_EQ(pool.addResRef(1, 5), 5);
    EXPECT_EQ(pool.addClass(1, 4), 6);
    EXPECT_EQ(pool.addClass(1, 5), 6) << "a class is found by name whatever its resref";
    EXPECT_EQ(pool.getClass_ResRef(6), 4);
    EXPECT_EQ(pool.findClass(1), 6);
    EXPECT_EQ(pool.findClass(0), -1);
    EXPECT_EQ(pool.addNameType(0, 1), 7);
    EXPECT_EQ(pool.addNameType(0, 1), 7);
    // The order of the two indices matters: (1, 0) is not (0, 1).
    EXPECT_EQ(pool.addNameType(1, 0), 8);
    EXPECT_EQ(pool.addFieldRef(6, 7), 9);
    EXPECT_EQ(pool.addFieldRef(6, 7), 9);
    // A new field reference is unresolved, which reads as -1.
    EXPECT_EQ(pool.getFieldRef_Index(9), -1);
    EXPECT_EQ(pool.count(), 10);

    // A Utf8 equal to an integer's bytes is still its own entry.
    EXPECT_EQ(pool.addUtf8("\x07", 1), 10);
    // The first texts still answer under their first indices after the additions above.
    EXPECT_STREQ(pool.getUtf8(0), "ab");
    EXPECT_STREQ(pool.getUtf8(1), "abc");
}

// Lookups by index answer the same whether they walk the list or read the
// index array, which more than 10 lookups beyond the changes build and every
// add drops.
TEST(ConstantPool, LookupsAnswerTheSameBeforeAndAfterTheIndexArray) {
    ConstantPool pool;
    const char* const texts[] = {"I", "F", "LString;", "run", "()V"};
    for (const char* text : texts) {
        pool.addUtf8(text);
    }
    pool.addClass(2, -1);
    // One call makes ten lookups: five texts, two on the class entry's index and three outside the
    // pool. That is too few to build the index, so the first call walks the list and the second
    // passes the threshold. pool.count() is read anew each time, so the index past the end stays
    // right after an addition.
    auto check = [&pool, &texts] {
        for (int i = 0; i < 5; ++i) {
            EXPECT_STREQ(pool.getUtf8(i), texts[i]);
        }
        EXPECT_EQ(pool.getUtf8(5), nullptr) << "a class is no Utf8";
        EXPECT_EQ(pool.getClass(5), 2);
        EXPECT_EQ(pool.getUtf8(pool.count()), nullptr);
        EXPECT_EQ(pool.getUtf8(-1), nullptr);
        EXPECT_EQ(pool.getEntry(pool.count()), nullptr);
    };
    check();
    EXPECT_FALSE(pool.hasIndex());
    check();
    EXPECT_TRUE(pool.hasIndex());
    check();
    // Five texts and a class came before, so the new text is entry 6.
    EXPECT_EQ(pool.addUtf8("new"), 6);
    EXPECT_FALSE(pool.hasIndex());
    EXPECT_STREQ(pool.getUtf8(6), "new");
    check();
}

TEST(ConstantPool, ReadingGivesTheSameEntriesWithFieldReferencesUnresolved) {
    ConstantPool pool;
    pool.addUtf8("LA;");
    // The inner calls run first: "LA;" is 0, "system" 1, the resource reference 2 and the class 3.
    // The empty text after them is 4, the integer 5, the name-and-type 6 and the field reference
    // 7.
    pool.addClass(0, pool.addResRef(pool.addUtf8("system"), 0x2B));
    pool.addUtf8("");
    pool.addInteger(-9);
    int field = pool.addFieldRef(2, pool.addNameType(0, 3));
    // Resolves the reference before writing, to show below that the resolved index does not travel
    // with the bytes.
    pool.setFieldRef_Index(field, 0x40000003);
    EXPECT_EQ(pool.getFieldRef_Index(field), 0x40000003);
    EXPECT_EQ(pool.getFieldRef_Class(field), 2);
    std::vector<std::uint8_t> bytes = written(pool);

    auto copy = exact_copy(bytes);
    ConstantPool read;
    ASSERT_EQ(read.ioRead(copy.get(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
    ASSERT_EQ(read.count(), pool.count());
    for (int i = 0; i < pool.count(); ++i) {
        const PoolEntry* x = pool.getEntry(i);
        const PoolEntry* y = read.getEntry(i);
        EXPECT_EQ(x->tag, y->tag) << i;
        EXPECT_EQ(x->a, y->a) << i;
        EXPECT_EQ(x->b, y->b) << i;
    }
    EXPECT_EQ(read.getFieldRef_Index(field), -1);
    EXPECT_EQ(read.getFieldRef_NameType(field), pool.getFieldRef_NameType(field));
    EXPECT_STREQ(read.getUtf8(4), "");
    // The first pool was resolved when written and this one is not, yet the bytes are equal: the
    // stream has no place for the resolved index.
    EXPECT_EQ(written(read), bytes);
}

// A count, or a Utf8 length, that runs past the bytes stops the read; so does
// every cut inside the pool.
TEST(ConstantPool, ReadingRefusesCountsAndLengthsPastTheBytes) {
    ConstantPool pool;
    pool.addUtf8("abc");
    pool.addInteger(1);
    std::vector<std::uint8_t> bytes = written(pool);
    // The 24 bytes are 4 of count, 12 for the text and 8 for the integer, so the cuts fall in each
    // part, and at 0 nothing is left at all.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        auto copy = exact_copy(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut));
        ConstantPool read;
        EXPECT_EQ(read.ioRead(copy.get(), static_cast<int>(cut)), IO_TRUNCATED) << cut;
    }
    // A count of 0x7FFFFFFF followed by a single whole entry, the integer 5. The read takes that
    // entry and stops at the next, which is why one entry remains in the pool.
    std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 5, 0, 0, 0};
    auto copy = exact_copy(huge);
    ConstantPool read;
    EXPECT_EQ(read.ioRead(copy.get(), static_cast<int>(huge.size())), IO_TRUNCATED);
    EXPECT_EQ(read.count(), 1);
}

TEST(ConstantPool, AnUnknownTagIsFatal) {
    const std::uint8_t bytes[] = {1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    ConstantPool pool;
    EXPECT_VM_FATAL(pool.ioRead(bytes, sizeof(bytes)),
                    "!ConstantPool::ioRead: unknown CPN type: 6");
    // The tag is reported as a signed number, so 0xFFFFFFFF appears as -1.
    const std::uint8_t big[] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_VM_FATAL(pool.ioRead(big, sizeof(big)), "!ConstantPool::ioRead: unknown CPN type: -1");
}

// Each typed getter refuses an entry of another tag, and an index that names
// no entry, with its own message.
TEST(ConstantPool, TypedGettersRefuseOtherTagsAndIndicesPastTheEnd) {
    ConstantPool pool;
    pool.addUtf8("x");                  // 0
    pool.addClass(0, -1);               // 1
    pool.addNameType(0, 0);             // 2
    int field = pool.addFieldRef(1, 2); // 3
    EXPECT_EQ(pool.getClass(1), 0);
    EXPECT_EQ(pool.getClass_ResRef(1), -1);
    EXPECT_EQ(pool.getNameType_Name(2), 0);
    EXPECT_EQ(pool.getFieldRef_NameType(field), 2);

    const std::string classMessage = "!ConstantPool::getClass: not a Class constant";
    const std::string nameTypeMessage =
        "!ConstantPool::getNameType_Name: not a CPN_NAMETYPE constant";
    const std::string fieldMessage =
        "!ConstantPool::getFieldRef_Index: not a CPN_FIELDREF constant";
    // 0 is a text, 2 a name-and-type, 4 the first index past the end. 1 and 3 are left out because
    // the class getters accept the one and the field getters the other.
    for (int index : {0, 2, 4, 1000, -1}) {
        SCOPED_TRACE(index);
        EXPECT_VM_FATAL(pool.getClass(index), classMessage);
        EXPECT_VM_FATAL(pool.getClass_ResRef(index), classMessage);
        EXPECT_VM_FATAL(pool.getFieldRef_Class(index), fieldMessage);
        EXPECT_VM_FATAL(pool.getFieldRef_NameType(index), fieldMessage);
        EXPECT_VM_FATAL(pool.getFieldRef_Index(index), fieldMessage);
        EXPECT_VM_FATAL(pool.setFieldRef_Index(index, 1), fieldMessage);
    }
    // Here 2 is the index left out, as the one name-and-type entry.
    for (int index : {1, 3, 4, -1}) {
        EXPECT_VM_FATAL(pool.getNameType_Name(index), nameTypeMessage) << index;
    }
}

// Names move into the target pool as texts; a -1 payload stays, and a payload
// naming no Utf8 of the source becomes -1. Other payloads are left alone.
TEST(ConstantPool, ImportNamesRepointsEveryNamePayload) {
    ConstantPool source;
    // Takes index 0, so that "alpha" is 1 and "beta" 2 in the source.
    source.addUtf8("unused");
    int a = source.addUtf8("alpha");
    int b = source.addUtf8("beta");
    int notText = source.addInteger(3);
    ConstantPool target;
    // Already present as entry 0, so the identifier's payload has to change from 2 to 0 without a
    // second "beta" being added.
    target.addUtf8("beta");

    auto* root = new ATree(JT_CLASS, static_cast<std::uint32_t>(a));
    auto* ident = new ATree(JT_IDENT, static_cast<std::uint32_t>(b));
    auto* none = new ATree(JT_VAR, 0xFFFFFFFFu);
    auto* wrong = new ATree(JT_STRING, static_cast<std::uint32_t>(notText));
    auto* past = new ATree(JT_METHOD_NAME, 99);
    // Its payload 1 equals the index of "alpha" but is a plain number, so it has to stay as it is.
    auto* number = new ATree(JT_INT, static_cast<std::uint32_t>(a));
    auto* block = new ATree(JT_BLOCK);
    root->addChild(block);
    // Two levels below the root, so the import has to reach grandchildren as well.
    block->addChild(ident);
    block->addChild(none);
    root->addChild(wrong);
    root->addChild(past);
    root->addChild(number);

    target.importNames(root, &source);
    EXPECT_STREQ(target.getUtf8(root->getPayload()), "alpha");
    EXPECT_EQ(ident->getPayload(), 0);
    EXPECT_EQ(none->getPayload(), -1);
    EXPECT_EQ(wrong->getPayload(), -1);
    EXPECT_EQ(past->getPayload(), -1);
    EXPECT_EQ(number->getPayload(), a);
    // Only "beta" and "alpha": a source text that no node names is not brought along.
    EXPECT_EQ(target.count(), 2);
    // The other nodes were attached with addChild and go with the root.
    delete root;
}

namespace {

// The resource tests' writer-made packages in the test's working folder:
// "system.rpk" (which names "shared.rpk" as dependency 1, "missing.rpk",
// whose file does not exist, as 2 and "extra.rpk" as 3) opened first, so it
// has index 0.
class PoolPackageTest : public testing::Test {
public:
    void SetUp() override {
        for (const char* name : {"system.rpk", "shared.rpk", "extra.rpk"}) {
            std::filesystem::copy_file(std::string(VARNOK_FIXTURE_DIR) + "/packages/" + name, name);
        }
        res_engine.init();
        // This first use opens system.rpk, which gives it index 0, so the id of its resource 4 is
        // plainly 4.
        ASSERT_EQ(res_engine.idInPackage("system.rpk", 4), 4u);
        shared = res_engine.registerPackage("shared.rpk");
        ASSERT_NE(shared, RES_NO_PACKAGE);
    }
    // Runs before the members are destroyed, so the engine is shut down while the working folder
    // still exists.
    void TearDown() override { res_engine.deinit(); }

    // The package name a CPN_RESREF records (null for b = -1) and its a.
    static const char* packageOf(ConstantPool& pool, int index) {
        const PoolEntry* entry = pool.getEntry(index);
        EXPECT_NE(entry, nullptr);
        EXPECT_EQ(entry->tag, CPN_RESREF);
        return entry->b < 0 ? nullptr : pool.getUtf8(entry->b);
    }

    WorkFolder folder{test_folder_name()};
    std::uint32_t shared = RES_NO_PACKAGE;
};

} // namespace

TEST_F(PoolPackageTest, AddResRefForIdStoresTheRegisteredNameAndTheLowHalf) {
    struct Row {
        std::uint32_t id;
        const char* package; // null: unknown, b = -1
    };
    // An id has the package's index in its high 16 bits and the resource's number in its low 16.
    // If shared.rpk had index 1, its resource 2 would be 0x10002.
    const Row rows[] = {
        {4, "system.rpk"},     {shared << 16 | 2, "shared.rpk"},
        {0x00500003, nullptr}, // no package has index 0x50
        {0xFFFF0005, nullptr}, // a run-time id
        {0, nullptr},          // none, though index 0 is system.rpk's
    };
    ConstantPool pool;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        int index = pool.addResRefForId(row.id);
        ASSERT_GE(index, 0);
        const char* package = packageOf(pool, index);
        if (row.package == nullptr) {
            EXPECT_EQ(package, nullptr);
            // Without a package name there is nothing to look the number up in, so the way back
            // gives 0 and not the id put in.
            EXPECT_EQ(pool.resolveResRef(index), 0u);
        } else {
            EXPECT_STREQ(package, row.package);
            EXPECT_EQ(pool.resolveResRef(index), row.id);
        }
        // The low half is kept even when the package is unknown: 0x00500003 leaves 3.
        EXPECT_EQ(pool.getEntry(index)->a, static_cast<int>(row.id & 0xFFFF));
        // Asking again for the same id finds the entry instead of adding one.
        EXPECT_EQ(pool.addResRefForId(row.id), index);
    }
}

TEST_F(PoolPackageTest, ResolveResRefTranslatesThroughThePackageAndGivesZeroOtherwise) {
    ConstantPool pool;
    int system = pool.addUtf8("system.rpk");
    int missing = pool.addUtf8("missing.rpk");
    // An entry that exists but is no text, for the row that uses it as a package name.
    int number = pool.addInteger(0);
    struct Row {
        int index;
        std::uint32_t id;
    };
    // The high half of a stored id is relative to the named package. 0x10003 under system.rpk
    // means resource 3 of its dependency 1, shared.rpk, and resolves to that package's index in
    // the engine. The rows are evaluated in order, so pool.count() near the end is read after the
    // additions above it.
    const Row rows[] = {
        {pool.addResRef(system, 17), 17},
        // An id into a dependency, as a package-relative id.
        {pool.addResRef(system, 0x10003), shared << 16 | 3},
        {pool.addResRef(system, 0x20001), 0}, // dependency 2 has no file
        {pool.addResRef(missing, 1), 0},
        {pool.addResRef(-1, 7), 0},
        {pool.addResRef(number, 7), 0}, // b names no Utf8
        {system, 0},                    // no CPN_RESREF
        {pool.count(), 0},
        {-1, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pool.resolveResRef(row.index), row.id) << row.index;
    }
}

// Resource literals move as the resource each names: the target records the
// name of that resource's package, whatever the source wrote.
TEST_F(PoolPackageTest, ImportNamesRepointsEveryResourcePayload) {
    ConstantPool source;
    int system = source.addUtf8("system.rpk");
    int sharedName = source.addUtf8("shared.rpk");
    struct Row {
        int payload;
        const char* package; // in the target; null: b = -1
        int low;             // -1: the payload stays -1
    };
    // The second row is written under system.rpk but names a resource of shared.rpk, so the target
    // has to record "shared.rpk" and 3. A reference that resolves to nothing arrives without a
    // package and with the number 0, so the 9 of the fourth row is lost.
    const Row rows[] = {
        {source.addResRef(system, 4), "system.rpk", 4},
        {source.addResRef(system, 0x10003), "shared.rpk", 3},
        {source.addResRef(sharedName, 2), "shared.rpk", 2},
        {source.addResRef(-1, 9), nullptr, 0},
        {system, nullptr, 0}, // no CPN_RESREF in the source
        {-1, nullptr, -1},
    };
    ConstantPool target;
    // Takes index 0, which keeps the target's indices from matching the source's by chance.
    target.addUtf8("first");
    auto* root = new ATree(JT_BLOCK);
    std::vector<ATree*> nodes;
    for (const Row& row : rows) {
        nodes.push_back(new ATree(JT_RESOURCE, static_cast<std::uint32_t>(row.payload)));
        root->addChild(nodes.back());
    }
    auto* name = new ATree(JT_IDENT, static_cast<std::uint32_t>(sharedName));
    // A name below a resource node: one import has to treat both kinds of payload and go on
    // beneath a resource.
    nodes[1]->addChild(name);

    target.importNames(root, &source);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        int payload = nodes[i]->getPayload();
        // A payload of -1 gets no entry in the target, so there is none to inspect.
        if (row.low < 0) {
            EXPECT_EQ(payload, -1);
            continue;
        }
        const char* package = packageOf(target, payload);
        if (row.package == nullptr) {
            EXPECT_EQ(package, nullptr);
        } else {
            EXPECT_STREQ(package, row.package);
        }
        EXPECT_EQ(target.getEntry(payload)->a, row.low);
        // The entries may be written differently, but both pools must lead to the same run-time
        // id, or both to 0.
        EXPECT_EQ(target.resolveResRef(payload), source.resolveResRef(row.payload));
    }
    EXPECT_STREQ(target.getUtf8(name->getPayload()), "shared.rpk");
    delete root;
}
