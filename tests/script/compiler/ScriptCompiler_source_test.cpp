/*
 * Checks how compileSource and compileAll find sources and class files on disk, what they do to
 * the path they are given, and which failures end the program. A source in X\src yields its class
 * file in X, one level up. When a source exists it is compiled, and a class file alone is accepted
 * if its first 12 bytes match. Paths are handed over with backslashes, while the checks open the
 * same files with forward slashes.
 */
#include "script/compiler/ScriptCompiler.h"

#include "tests/script/compiler/CompilerFixture.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>

namespace {

const char* const kCar = "class Car { int speed; int go() { return speed; } }\n";

// The length comes from the string, not from a terminator, so headers with zero bytes are written
// whole. A failed assertion leaves only this helper, and the calling test runs on.
void save(const char* name, const std::string& text) {
    ASSERT_EQ(sys_file_save(name, text.data(), static_cast<int>(text.size())),
              static_cast<int>(text.size()));
}

// The tag, the little-endian size 4 and the value 0x00010000, which is how a class file begins.
const std::uint8_t kHeader[12] = {'T', 'U', 'F', 'A', 4, 0, 0, 0, 0, 0, 1, 0};

TEST(ScriptCompilerSource, ASourcePathBecomesTheBasePathAndIsCompiled) {
    WorkFolder folder;
    TestCompilerHost host;
    ScriptCompiler compiler(&host);
    save("X\\src\\Car.java", kCar);
    save("X\\Car.class", "stale"); // a class file beside the source is replaced
    // A writable array, because compileSource cuts the text down in place: X\src\Car.java becomes
    // X\Car.
    char path[64] = "X\\src\\Car.java";
    EXPECT_EQ(compiler.compileSource(path), 1);
    EXPECT_STREQ(path, "X\\Car");
    std::vector<std::uint8_t> bytes = read_file_bytes("X/Car.class");
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_TRUE(std::equal(kHeader, kHeader + 12, bytes.begin()));
    // A base path with a source: compiled again.
    char base[64] = "X\\Car";
    EXPECT_EQ(compiler.compileSource(base), 1);
    EXPECT_EQ(read_file_bytes("X/Car.class"), bytes);
}

TEST(ScriptCompilerSource, AClassFileAloneWithTheRightHeaderIsTakenAsItIs) {
    WorkFolder folder;
    ScriptCompiler compiler(nullptr);
    std::string stored(reinterpret_cast<const char*>(kHeader), 12);
    // These four bytes form no valid chunk, so the file can pass only because nothing after the
    // header is examined. The comparison below shows that it was not rewritten either.
    stored += "rest";
    save("X\\Car.class", stored);
    char path[64] = "X\\Car";
    EXPECT_EQ(compiler.compileSource(path), 1);
    std::vector<std::uint8_t> bytes = read_file_bytes("X/Car.class");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), stored);
}

TEST(ScriptCompilerSource, FaultsNameTheSourcePath) {
    struct Row {
        const char* classFile; // null: none
        int classLength;
        const char* source; // null: none
        const char* message;
    };
    static const Row rows[] = {
        {"TUFA\x04\0\0\0\0\0\x02\0", 12, nullptr,
         "!JavaMachine::compileSource: recompilation needed of \"X\\src\\Car.java\" but source "
         "not exists"},
        {"TUFX\x04\0\0\0\0\0\x01\0", 12, nullptr,
         "!JavaMachine::compileSource: recompilation needed of \"X\\src\\Car.java\" but source "
         "not exists"},
        {"TUFA", 4, nullptr,
         "!JavaMachine::compileSource: recompilation needed of \"X\\src\\Car.java\" but source "
         "not exists"},
        {nullptr, 0, nullptr,
         "!JavaMachine::compileSource: recompilation needed of \"X\\src\\Car.java\" but source "
         "not exists"},
        {nullptr, 0, "class Car {\n\n\n\n\n\n  int x = ;\n}\n",
         "!JavaMachine::compileSource: Syntax error in \"X\\src\\Car.java\" at line 7"},
        // Another class name: its file is written, the expected one is not.
        {nullptr, 0, "class Other { }\n",
         "!JavaMachine::compileSource: Syntax error in \"X\\src\\Car.java\" at line 2"},
    };
    for (const Row& row : rows) {
        EXPECT_VM_FATAL(
            {
                WorkFolder folder("source_fault");
                if (row.classFile != nullptr) {
                    // The length is passed separately because the headers contain zero bytes, at
                    // which a plain conversion from const char* would stop after five characters.
                    save("X\\Car.class",
                         std::string(row.classFile, static_cast<std::size_t>(row.classLength)));
                }
                if (row.source != nullptr) {
                    save("X\\src\\Car.java", row.source);
                }
                TestCompilerHost host;
                ScriptCompiler compiler(&host);
                char path[64] = "X\\Car";
                compiler.compileSource(path);
            },
            row.message);
    }
}

TEST(ScriptCompilerSource, AnotherClassNameWritesItsOwnFile) {
    // The death test's child works in the same folder, so the files it wrote
    // are seen here afterwards.
    WorkFolder folder("other_name");
    EXPECT_VM_FATAL(
        {
            save("X\\src\\Car.java", "class Other { }\n");
            ScriptCompiler compiler(nullptr);
            char path[64] = "X\\src\\Car.java";
            compiler.compileSource(path);
        },
        "!JavaMachine::compileSource: Syntax error in \"X\\src\\Car.java\" at line 2");
    // The fault is reported only after compiling, so Other.class is already on disk when the
    // program ends.
    EXPECT_TRUE(sys_file_exists("X/Other.class"));
    EXPECT_FALSE(sys_file_exists("X/Car.class"));
}

TEST(ScriptCompilerSource, CompileAllTakesOnlySourcesDirectlyInSrcFolders) {
    WorkFolder folder;
    TestCompilerHost host;
    ScriptCompiler compiler(&host);
    save("top\\a\\src\\A.java", "class A { }\n");
    save("top\\b\\src\\B.JAVA", "class B { }\n");
    save("top\\b\\src\\notes.txt", "not a source\n");
    save("top\\b\\src\\sub\\C.java", "class C { }\n"); // below src: skipped
    save("top\\c\\D.java", "class D { }\n");           // outside src: skipped
    save("src\\E.java", "class E { }\n");              // src without a parent
    char top[64] = "top\\";
    // Two files count: A.java and B.JAVA, whose extension matches in spite of its case. The
    // trailing backslash is removed from the caller's array.
    EXPECT_EQ(compiler.compileAll(top), 2);
    EXPECT_STREQ(top, "top");
    EXPECT_TRUE(sys_file_exists("top/a/A.class"));
    EXPECT_TRUE(sys_file_exists("top/b/B.class"));
    EXPECT_FALSE(sys_file_exists("top/b/src/C.class"));
    EXPECT_FALSE(sys_file_exists("top/b/C.class"));
    EXPECT_FALSE(sys_file_exists("top/D.class"));
    // Starting in src itself finds E.java in a folder with no parent in the path. It is skipped,
    // and neither the current folder nor the root may receive a class file.
    char src[64] = "src";
    EXPECT_EQ(compiler.compileAll(src), 0);
    EXPECT_FALSE(sys_file_exists("E.class"));
    EXPECT_FALSE(sys_file_exists("/E.class"));
}

TEST(ScriptCompilerSource, AHugeExpressionCompilesWithoutDeepRecursion) {
    WorkFolder folder;
    TestCompilerHost host;
    ScriptCompiler compiler(&host);
    std::string source = "class Big { int a; int f() { return a";
    // Adds 99999 operators, + a and * 2 in turn. Since * binds tighter, the text reads a + a * 2 +
    // a * 2 and so on, and the additions nest about 50000 deep on the left. One native call per
    // level could exhaust the stack.
    for (int i = 1; i < 100000; ++i) {
        source += i % 2 != 0 ? " + a" : " * 2";
    }
    source += "; } }\n";
    save("X\\src\\Big.java", source);
    char path[64] = "X\\Big";
    EXPECT_EQ(compiler.compileSource(path), 1);
    // The text has 100000 operands, so the limit asks for more than 12 bytes of class file per
    // operand, which a truncated tree would miss.
    EXPECT_GT(read_file_bytes("X/Big.class").size(), 100000u * 12);
}

} // namespace
