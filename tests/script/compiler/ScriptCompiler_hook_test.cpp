/*
 * Compiles short sources through compile_text and checks the class files that come out, from raw
 * bytes up to decoded members and trees. hex_of and chunk_tags look at the file as stored, while
 * ReadClasses receives the decoded classes and prints their trees as text. The last tests expect
 * the compiler to end the program with a given message. One class in a source gives one group of
 * chunks, and the groups of a source share a file.
 */
#include "script/compiler/ScriptCompiler.h"

#include "tests/script/compiler/CompilerFixture.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>

namespace {

// The width of two keeps leading zeros, so a byte is two digits and a mismatch can be located by
// its position: digit 2n belongs to byte n.
std::string hex_of(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }
    return text;
}

// Walks the file by its chunk headers, a tag of four characters and a little-endian size, without
// looking into the contents. The size leaves out the header itself: TUFA has size 4, so the next
// tag starts 12 bytes further on.
std::vector<std::string> chunk_tags(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> tags;
    // Fewer than 8 bytes left cannot hold a header, so the walk ends there. This also ends it when
    // a size points past the end of the file.
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        tags.emplace_back(reinterpret_cast<const char*>(&bytes[at]), 4);
        // The top byte is widened to unsigned before the shift, because a value of 128 or more
        // moved up by 24 would not fit a signed int.
        std::uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                             static_cast<std::uint32_t>(bytes[at + 7]) << 24;
        at += 8 + size;
    }
    return tags;
}

// The order of the members matters: compiler is given the address of host, so host has to be
// constructed first and destroyed last. Tests may still fill host afterwards, as ClassGBytes does
// with its ids.
class ScriptCompilerHookTest : public testing::Test {
protected:
    WorkFolder folder;
    TestCompilerHost host;
    ScriptCompiler compiler{&host};
};

// class G { int g() { return 5; } }, with Object stored as entry 43 and G
// nowhere: every byte of the class file.
const char* const kClassG =
    // "TUFA" 4: 0x00010000
    "54554641"
    "04000000"
    "00000100"
    // "CONS": 9 entries
    "434f4e53"
    "78000000"
    "09000000"
    "00000000"
    "03000000"
    "4c473b00" // 0 Utf8 "LG;"
    "04000000"
    "00000000"
    "ffffffff" // 1 Class 0, no resref
    "00000000"
    "08000000"
    "4c4f626a6563743b00" // 2 Utf8 "LObject;"
    "00000000"
    "0a000000"
    "73797374656d2e72706b00" // 3 Utf8 "system.rpk"
    "03000000"
    "03000000"
    "2b000000" // 4 ResRef 3, 43
    "04000000"
    "02000000"
    "04000000" // 5 Class 2, resref 4
    "00000000"
    "01000000"
    "6700" // 6 Utf8 "g"
    "00000000"
    "03000000"
    "28294900" // 7 Utf8 "()I"
    "00000000"
    "01000000"
    "4900" // 8 Utf8 "I", the return type
    // "MTHD": {0, "g", "()I", tree 1, 1 local}
    "4d544844"
    "18000000"
    "01000000"
    "00000000"
    "06000000"
    "07000000"
    "01000000"
    "01000000"
    // "CLSS": 1, 5
    "434c5353"
    "08000000"
    "01000000"
    "05000000"
    // "TREE": the empty imports, then one tree
    "54524545"
    "74000000"
    "02000000"
    "01000000"
    "00000000"
    "01000000"
    "1c000000"
    "01000000" // BLOCK
    "35000000"
    "01000000" //   RETURN_VALUE
    "1e000008"
    "01000000"
    "1c000000" //     OP 28
    "16000008"
    "01000000"
    "05000000"
    "00000000" //       INT 5
    "00000000"
    "00000000"
    "39000008"
    "01000000"
    "00000000"
    "00000000" //   LOCAL_POP 0
    "3a000000"
    "01000000"
    "00000000" //   METHOD_EXIT
    "39000008"
    "01000000"
    "00000000"
    "00000000" //   LOCAL_POP 0
    "00000000";

TEST_F(ScriptCompilerHookTest, ClassGBytes) {
    // The number ends up in the file as 2b000000 in the ResRef entry, which the entry for Object
    // refers to. G has no id here, so its own class entry holds ffffffff instead.
    host.ids.push_back({"Object", 43});
    ReadClasses classes;
    compile_text(compiler, "class G { int g() { return 5; } }", "", "G.class", &classes);
    std::vector<std::uint8_t> bytes = read_file_bytes("G.class");
    EXPECT_EQ(hex_of(bytes), kClassG);
    // The tree after RETURN_VALUE is not written in the source: the compiler closes the body with
    // a pop, METHOD_EXIT and another pop.
    EXPECT_EQ(classes.method(0, "g"),
              "BLOCK[RETURN_VALUE[OP 28[INT 5]], LOCAL_POP 0, METHOD_EXIT, LOCAL_POP 0]");
    // The same source gives the same bytes.
    compile_text(compiler, "class G { int g() { return 5; } }");
    EXPECT_EQ(read_file_bytes("G.class"), bytes);
}

TEST_F(ScriptCompilerHookTest, ChunksFollowTheMembers) {
    // FILD and MTHD are left out when there is nothing to put in them. An empty class still has
    // the other four chunks.
    compile_text(compiler, "class E { }", "");
    EXPECT_EQ(chunk_tags(read_file_bytes("E.class")),
              (std::vector<std::string>{"TUFA", "CONS", "CLSS", "TREE"}));
    compile_text(compiler, "class F { int f; }", "");
    EXPECT_EQ(chunk_tags(read_file_bytes("F.class")),
              (std::vector<std::string>{"TUFA", "CONS", "FILD", "CLSS", "TREE"}));
    // Two classes: two groups in the first one's file, under the prefix.
    ReadClasses classes;
    compile_text(compiler, "class One { void a() {} } class Two extends One { int b; }", "out\\",
                 "out/One.class", &classes);
    EXPECT_EQ(chunk_tags(read_file_bytes("out/One.class")),
              (std::vector<std::string>{"TUFA", "CONS", "MTHD", "CLSS", "TREE", "TUFA", "CONS",
                                        "FILD", "CLSS", "TREE"}));
    // The file is named after the first class, so Two has no file of its own.
    EXPECT_FALSE(sys_file_exists("out/Two.class"));
    ASSERT_EQ(classes.classes.size(), 2u);
    // Indexes are valid only in the pool of their own group. The superclass of Two is therefore
    // looked up in the second pool, from class entry to name entry to text.
    ConstantPool* pool = classes.classes[1].pool;
    EXPECT_STREQ(pool->getUtf8(pool->getClass(classes.classes[1].superIndex)), "LOne;");
}

TEST_F(ScriptCompilerHookTest, RootClassHasNoSuperclassAndNoSuperCall) {
    ReadClasses classes;
    compile_text(compiler, "class Object { Object() {} void finalize() {} }", "", "Object.class",
                 &classes);
    ASSERT_EQ(classes.classes.size(), 1u);
    // -1 stands for no superclass. Giving the root class one would make it its own ancestor.
    EXPECT_EQ(classes.classes[0].superIndex, -1);
    // Its implicit super() call is gone, which leaves the body empty.
    EXPECT_EQ(classes.method(0, "<init>"), "BLOCK");
    // Another class keeps its implicit super() call.
    ReadClasses other;
    // K names no superclass, yet its constructor gets the SUPER_CALL and the closing nodes that
    // the root's constructor lacks.
    compile_text(compiler, "class K { K() {} }", "", "K.class", &other);
    EXPECT_EQ(other.method(0, "<init>"),
              "BLOCK[IF[OP 27[ARGS, SUPER_CALL]], RETURN, LOCAL_POP 0, CTOR_EXIT, LOCAL_POP 0]");
}

TEST_F(ScriptCompilerHookTest, FieldsAndMethodsKeepTheirModifiersAndTrees) {
    ReadClasses classes;
    compile_text(compiler,
                 "class M { static int a = 1; int b; native void n(); public static float s(int x) "
                 "{ return x; } }",
                 "", "M.class", &classes);
    ClassChunks& c = classes.classes.at(0);
    ASSERT_EQ(c.fields->count(), 2);
    // Modifiers are bits that add up: static is 8, native is 0x40, and public static is 1 + 8 = 9.
    EXPECT_EQ(c.fields->at(0)->flags, 8);
    // Trees are numbered from 1 in the order of the members, and 0 means there is none. The
    // initializer of a takes 1, b has 0, and the native method n takes 2 even without a body.
    EXPECT_EQ(c.fields->at(0)->initializer, 1);
    EXPECT_STREQ(c.pool->getUtf8(c.fields->at(0)->descriptor), "I");
    EXPECT_EQ(c.fields->at(1)->initializer, 0);
    ASSERT_EQ(c.methods->count(), 2);
    EXPECT_EQ(c.methods->at(0)->flags, 0x40);
    EXPECT_STREQ(c.pool->getUtf8(c.methods->at(0)->signature), "()V");
    EXPECT_EQ(c.methods->at(0)->code, 2);
    EXPECT_EQ(c.methods->at(1)->flags, 9);
    EXPECT_STREQ(c.pool->getUtf8(c.methods->at(1)->signature), "(I)F");
    EXPECT_EQ(classes.initializer(0, "a"), "OP 28[INT 1]");
    EXPECT_EQ(classes.method(0, "s"),
              "BLOCK[RETURN_VALUE[LOCAL_REF 0], LOCAL_POP 0, METHOD_EXIT, LOCAL_POP 0]");
}

TEST_F(ScriptCompilerHookTest, ResourceLiteralsNameTheirResource) {
    ReadClasses classes;
    compile_text(compiler, "class R { int r = data:12r; }", "", "R.class", &classes);
    ConstantPool* pool = classes.classes.at(0).pool;
    std::string text = classes.initializer(0, "r");
    ASSERT_EQ(text.rfind("OP 28[RESOURCE ", 0), 0u) << text;
    // The prefix checked above is 15 characters long, so the index starts there, and stoi stops at
    // the closing bracket.
    int index = std::stoi(text.substr(15));
    const PoolEntry* ref = pool->getEntry(index);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->tag, CPN_RESREF);
    // The entry keeps the number of the literal 12r in a and the index of the package's file name
    // in b. The source says data, but the file named is system.rpk.
    EXPECT_EQ(ref->a, 12);
    EXPECT_STREQ(pool->getUtf8(ref->b), "system.rpk");
}

TEST(ScriptCompilerHookFaults, ASourceWithoutClassesIsRefused) {
    struct Row {
        const char* source;
        const char* message;
    };
    static const Row rows[] = {
        {"import a.b.*;", "!JavaMachine::compileHook: invalid arguments"},
    };
    for (const Row& row : rows) {
        // Folder, host and compiler are created inside the statement, so they belong to the run
        // that ends with the message, and a new set is made for the next row.
        EXPECT_VM_FATAL(
            {
                WorkFolder folder("hook_fault");
                TestCompilerHost host;
                ScriptCompiler compiler(&host);
                compile_text(compiler, row.source);
            },
            row.message);
    }
}

// Sources of tests/fixtures/findings/script_source/ that the fuzzer found
// wanting: each is refused with its message.
TEST(ScriptCompilerHookFaults, FuzzFindingsAreRefused) {
    struct Row {
        const char* file;
        const char* message;
    };
    static const Row rows[] = {
        // Once spun for ever in the field lookup's walk up the superclasses.
        {"extends_itself.java",
         "!JavaMachine::compileHook: cyclic inheritance involving \"LCar;\""},
        // The same walk, round two classes of one source.
        {"extend_each_other.java",
         "!JavaMachine::compileHook: cyclic inheritance involving \"LCar;\""},
    };
    for (const Row& row : rows) {
        // VARNOK_FINDINGS_DIR has to be a string literal, since it is joined to the folder name at
        // compile time.
        const std::string source =
            read_text(std::string(VARNOK_FINDINGS_DIR "/script_source/") + row.file);
        // An empty or unreadable fixture stops the test here. Otherwise it would be compiled as an
        // empty source and fail with a message that hides the cause.
        ASSERT_FALSE(source.empty()) << row.file;
        EXPECT_VM_FATAL(
            {
                WorkFolder folder("hook_finding");
                TestCompilerHost host;
                ScriptCompiler compiler(&host);
                compile_text(compiler, source);
            },
            row.message)
            << row.file;
    }
}

} // namespace
