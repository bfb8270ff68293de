/*
 * Runs small Java texts through the scanner and compares tokens, values, line numbers and fatal
 * messages with tables. A text is written into a work folder, start_source makes it the scanner's
 * input together with a constant pool, and vm_scan_token is called until it returns 0. The scanner
 * keeps its input, line and buffer outside the test objects, so the line and buffer size queries
 * describe the latest scan. What a token's value means depends on its kind (a plain number, the
 * bits of a float or a pool index), and token_text turns all of these into comparable text.
 */
#include "script/compiler/Scanner.h"

#include "script/compiler/JavaGrammar.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/PoolEntry.h"
#include "tests/script/compiler/ScriptSource.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TokenName {
    int code;
    const char* name;
};

// Holds the kinds that have no value and whose code is not a printable character. A kind missing
// here does not stop a test: token_text falls through to "#" and the number, which then shows up
// in the failed comparison.
const TokenName tokenNames[] = {
    {TOK_WHILE, "WHILE"},
    {TOK_NULL, "NULL"},
    {TOK_USHR_ASSIGN, ">>>="},
    {TOK_USHR, ">>>"},
    {TOK_SHR_ASSIGN, ">>="},
    {TOK_SHR, ">>"},
    {TOK_GE, ">="},
    {TOK_DEC, "--"},
    {TOK_INC, "++"},
    {TOK_EQ, "=="},
    {TOK_RESCOLON, "RESCOLON"},
    {TOK_INSTANCEOF, "INSTANCEOF"},
    {TOK_CLASS, "CLASS"},
    {TOK_SYNCHRONIZED, "SYNCHRONIZED"},
};

// Takes a length instead of stopping at a null, so a string literal with \0 in its middle is shown
// whole: the bytes 'a', 0, 'b' give a\x00b.
std::string quoted(const char* text, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        // Without the unsigned cast a byte such as 0x80 could be negative where char is signed,
        // and %02x would print it widened to ffffff80.
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One token as text: a kind, then ":" and its value where it has one.
std::string token_text(int code, int value, ConstantPool& pool) {
    switch (code) {
    case TOK_IDENT:
        return std::string("IDENT:") + pool.getUtf8(value);
    case TOK_INTLIT:
        return "INT:" + std::to_string(value);
    case TOK_RESNUM:
        return "RES:" + std::to_string(value);
    case TOK_BOOLLIT:
        return "BOOL:" + std::to_string(value);
    case TOK_FLOATLIT: {
        float number;
        // The value carries the bits of a single, not a converted number, so they are copied and
        // not cast. Nine significant digits are enough to tell any two singles apart.
        std::memcpy(&number, &value, sizeof(number));
        char text[32];
        std::snprintf(text, sizeof(text), "FLOAT:%.9g", number);
        return text;
    }
    case TOK_STRINGLIT: {
        const PoolEntry* entry = pool.getEntry(value);
        return "STR:" + quoted(entry->text, entry->b);
    }
    // The value is a pool index here as well, and the character sits in the entry as a signed
    // number: '\xff' comes out as -1 and the byte 0x90 as -112.
    case TOK_CHARLIT:
        return "CHAR:" + std::to_string(pool.getEntry(value)->a);
    default:
        break;
    }
    for (const TokenName& name : tokenNames) {
        if (name.code == code) {
            return name.name;
        }
    }
    // Operators of one character use that character as their code, so 43 prints as "+". The test
    // comes after the table, which therefore wins if a code is in both.
    if (code > 0 && code < 128) {
        return std::string(1, static_cast<char>(code));
    }
    return "#" + std::to_string(code);
}

class ScannerTest : public testing::Test {
protected:
    // Scans text (as the file "in.java") to its end; the tokens joined by
    // single blanks.
    std::string scan(const std::string& text) {
        write_source("in.java", text);
        // The pool belongs to the fixture, not to the call, so constants stay in it from one scan
        // to the next within a test.
        int handle = start_source("in.java", &pool);
        std::string out;
        int value = 0;
        // Code 0 marks the end of the input. A string or character literal that is still open at
        // the end also gives 0, which is why those rows expect no tokens.
        for (int code = vm_scan_token(&value); code != 0; code = vm_scan_token(&value)) {
            out += (out.empty() ? "" : " ") + token_text(code, value, pool);
        }
        sys_file_close(handle);
        return out;
    }

    WorkFolder folder{test_folder_name()};
    ConstantPool pool;
};

struct ScanRow {
    const char* source;
    const char* tokens;
};

const ScanRow scanRows[] = {
    {"a_b1", "IDENT:a_b1"},
    {"x$y Ab9", "IDENT:x$y IDENT:Ab9"},
    {"const goto assert enum", "IDENT:const IDENT:goto IDENT:assert IDENT:enum"},
    {"true false null while class", "BOOL:1 BOOL:0 NULL WHILE CLASS"},
    {"whilex instanceof", "IDENT:whilex INSTANCEOF"},
    {"1.5e3", "FLOAT:1.5 IDENT:e3"},
    {"1e5", "INT:1 IDENT:e5"},
    {".5 5. 3f 2D 7.25F 1.d", "FLOAT:0.5 FLOAT:5 FLOAT:3 FLOAT:2 FLOAT:7.25 FLOAT:1"},
    {"012.5 09f 08.5", "FLOAT:12.5 FLOAT:9 FLOAT:8.5"},
    {"0x1F 0XaBl 0xFFFFFFFF", "INT:31 INT:171 INT:-1"},
    {"10L 0 0l 7", "INT:10 INT:0 INT:0 INT:7"},
    {"08", "INT:0 INT:8"},
    {"2147483647 2147483648 4294967297", "INT:2147483647 INT:-2147483648 INT:1"},
    {"12r 0x10R 0r", "RES:12 RES:16 RES:0"},
    {"12rx", "RES:12 IDENT:x"},
    {"a.b:12r", "IDENT:a . IDENT:b RESCOLON RES:12"},
    {"a : 0x1fr", "IDENT:a RESCOLON RES:31"},
    {"c ? b : c", "IDENT:c ? IDENT:b : IDENT:c"},
    {"x ? 1 : 2", "IDENT:x ? INT:1 : INT:2"},
    {">>>= >>> >>= >> >= >", ">>>= >>> >>= >> >= >"},
    {"x--1 x- -1", "IDENT:x -- INT:1 IDENT:x - - INT:1"},
    {"a==b=c", "IDENT:a == IDENT:b = IDENT:c"},
    {"++i+++j", "++ IDENT:i ++ + IDENT:j"},
    {"p.q ( ) [ ] { } , ; ~ ^ | & ! % * / <",
     "IDENT:p . IDENT:q ( ) [ ] { } , ; ~ ^ | & ! % * / <"},
    {"a // comment ; x\nb", "IDENT:a IDENT:b"},
    {"a /* comment * / ** x */ b", "IDENT:a IDENT:b"},
    {"a /* never closed", "IDENT:a"},
    {"\"a\\x41\\tb\"", "STR:aA\\x09b"},
    {"\"\"", "STR:"},
    {"\"\\b\\t\\n\\f\\r\\0\\\"\\'\\\\\"", "STR:\\x08\\x09\\x0a\\x0c\\x0d\\x00\"'\\"},
    {"\"\\x7e\\xFF#@`\x80\"", "STR:~\\xff#@`\\x80"},
    {"'a' '\\xff' '\\n' '\\''", "CHAR:97 CHAR:-1 CHAR:10 CHAR:39"},
    {"'\x90'", "CHAR:-112"},
    {"\"never closed", ""},
    {"'a", ""},
};

TEST_F(ScannerTest, TokensAndTheirValues) {
    for (const ScanRow& row : scanRows) {
        EXPECT_EQ(scan(row.source), row.tokens) << row.source;
    }
}

TEST_F(ScannerTest, EqualTextsShareOneConstant) {
    EXPECT_EQ(scan("ab \"ab\" ab \"\" \"\""), "IDENT:ab STR:ab IDENT:ab STR: STR:");
    int value = 0;
    write_source("in.java", "ab \"\"");
    // The second scan uses the same pool on purpose: the values must be the indexes findUtf8 gives
    // for the texts stored by the first one. An identifier and a string literal of equal text
    // share an entry, and the empty string has one too.
    int handle = start_source("in.java", &pool);
    ASSERT_EQ(vm_scan_token(&value), TOK_IDENT);
    EXPECT_EQ(value, pool.findUtf8("ab"));
    ASSERT_EQ(vm_scan_token(&value), TOK_STRINGLIT);
    EXPECT_EQ(value, pool.findUtf8(""));
    sys_file_close(handle);
}

struct FatalRow {
    const char* source;
    const char* message;
};

const FatalRow fatalRows[] = {
    {"_x", "!Unrecognized character: _ (95) @ line 1"},
    {"\n\n$x", "!Unrecognized character: $ (36) @ line 3"},
    {"a _", "!Unrecognized character: _ (95) @ line 1"},
    {"017", "!lexer: octal values not supported"},
    {"07L", "!lexer: octal values not supported"},
    {"0x", "!NUMERIC CONSTANT BODY INVALID"},
    {"0xg", "!NUMERIC CONSTANT BODY INVALID"},
    {"#", "!INVALID CHARACTER"},
    {"@", "!INVALID CHARACTER"},
    {"\\", "!INVALID CHARACTER"},
    {"`", "!INVALID CHARACTER"},
    {"a \x01", "!INVALID CHARACTER"},
    {"\x7f", "!INVALID CHARACTER"},
    {"\x80", "!INVALID CHARACTER"},
    {"\"\\x4g\"", "!ESCAPE VALUE OUT OF RANGE"},
    {"\"\\x4\"", "!ESCAPE VALUE OUT OF RANGE"},
    {"\"\\q\"", "!INVALID ESCAPE"},
    {"\"\\u0041\"", "!INVALID ESCAPE"},
    {"\"ab\ncd\"", "!UNTERMINATED STRING"},
    {"''", "!EMPTY CHARATER"},
    {"'ab'", "!UNTERMINATED CHARACTER"},
    {"'a\n'", "!UNTERMINATED CHARACTER"},
    {"'\n'", "!UNTERMINATED CHARACTER"},
    {"'\\q'", "!INVALID ESCAPE"},
    {"'\\x1'", "!ESCAPE VALUE OUT OF RANGE"},
};

TEST_F(ScannerTest, FaultsInTheSourceEndTheProgram) {
    for (const FatalRow& row : fatalRows) {
        EXPECT_VM_FATAL(scan(row.source), row.message) << row.source;
    }
}

// Going through a double would break 1.00000017881393432617187499. It lies just below the midpoint
// of 0x3F800001 and 0x3F800002 and must round down, but the nearest double is the midpoint itself,
// which then goes to the even 0x3F800002.
struct FloatRow {
    const char* source;
    std::uint32_t bits; // Float.floatToRawIntBits of the same decimal text
};

// Each literal is its decimal text rounded once to the nearest single, ties
// to even; rows near a halfway point fail when the text is read through a
// double first.
const FloatRow floatRows[] = {
    {"0.1f", 0x3DCCCCCDu},
    {"16777217.0", 0x4B800000u},
    {"16777216.5", 0x4B800000u},
    {"9007199254740993.0", 0x5A000000u},
    {"0.3", 0x3E99999Au},
    {"2.7182818284590452353602874713527", 0x402DF854u},
    {"1.00000017881393432617187499", 0x3F800001u},
    {"1.000000178813934326171875", 0x3F800002u},
    {"1.0000001788139343261718750001", 0x3F800002u},
    {"123456789012345678901234567890.5", 0x6FC77488u},
    {"340282346638528859811704183484516925440.0", 0x7F7FFFFFu},
    {"340282356779733661637539395458142568447.9", 0x7F7FFFFFu},
    {"340282356779733661637539395458142568448.0", 0x7F800000u},
    {"0.00000000000000000000000000000000000001175494350822287507968736537222245677818665556772"
     "087521508751706278417259454727172851560500000",
     0x00800000u},
    {"0.000000000000000000000000000000000000000000001", 0x00000001u},
    {"0.00000000000000000000000000000000000000000000070064923216240853546186479164495806564013"
     "097093825788587853414194489554134293030",
     0x00000000u},
    {"0.00000000000000000000000000000000000000000000070064923216240853546186479164495806564013"
     "097093825788587853414194489554134293031",
     0x00000001u},
    {"0.0", 0x00000000u},
    {".5d", 0x3F000000u},
};

TEST_F(ScannerTest, FloatLiteralsRoundOnceToSingle) {
    for (const FloatRow& row : floatRows) {
        // The e3 suffix makes the literal end in the middle of the text. It must come back as an
        // identifier of its own, which shows that the number took neither too many characters nor
        // too few.
        write_source("in.java", std::string(row.source) + "e3");
        int handle = start_source("in.java", &pool);
        int value = 0;
        ASSERT_EQ(vm_scan_token(&value), TOK_FLOATLIT) << row.source;
        EXPECT_EQ(static_cast<std::uint32_t>(value), row.bits) << row.source;
        ASSERT_EQ(vm_scan_token(&value), TOK_IDENT) << row.source;
        EXPECT_STREQ(pool.getUtf8(value), "e3");
        sys_file_close(handle);
    }
}

// The line a token was read on: the scanner's line right after it.
std::vector<int> token_lines(const std::string& text, ConstantPool* pool) {
    write_source("in.java", text);
    int handle = start_source("in.java", pool);
    std::vector<int> lines;
    int value = 0;
    while (vm_scan_token(&value) != 0) {
        // Must be read before the next call, which may pass further line feeds on its way to the
        // next token.
        lines.push_back(vm_scanner_line());
    }
    sys_file_close(handle);
    return lines;
}

TEST_F(ScannerTest, LineFeedsCountAndCarriageReturnsDoNot) {
    const std::vector<int> expected = {1, 2, 4, 5, 6};
    EXPECT_EQ(token_lines("a\nb\n\nc /* x\n */ d // e\nf", &pool), expected);
    EXPECT_EQ(token_lines("a\r\nb\r\n\r\nc /* x\r\n */ d // e\r\nf", &pool), expected);
    EXPECT_EQ(token_lines("a\rb\r\rc", &pool), (std::vector<int>{1, 1, 1}));
    // A comment that never ends still counts its lines.
    token_lines("a /*\n\n\n", &pool);
    EXPECT_EQ(vm_scanner_line(), 4);
}

// A source much larger than the buffer, and one literal larger than the first
// buffer, scan like their small versions.
TEST_F(ScannerTest, LargeSourcesAndLongTokensCrossTheReads) {
    std::string source;
    std::string expected;
    for (int i = 0; source.size() < 100 * 1024; ++i) {
        std::string word = "w" + std::to_string(i);
        // Every seventh word, starting with w0, ends its line, so line counting is checked across
        // buffer refills too.
        source += word + (i % 7 == 0 ? "\n" : " ");
        expected += (expected.empty() ? "" : " ") + ("IDENT:" + word);
    }
    EXPECT_EQ(scan(source), expected);
    // Counting starts at 1, so after the last token the line is one more than the number of line
    // feeds.
    EXPECT_EQ(vm_scanner_line(),
              1 + static_cast<int>(std::count(source.begin(), source.end(), '\n')));

    std::string body;
    for (int i = 0; body.size() < 40000; ++i) {
        body += "abcdefghij"[i % 10];
    }
    // The escape comes last, so it is decoded after the buffer has had to grow around a token
    // already begun.
    EXPECT_EQ(scan("x \"" + body + "\\x41\" y"), "IDENT:x STR:" + body + "A IDENT:y");
    // 40000 letters and the four characters of \x41 must be in the buffer at once, as the literal
    // is one token.
    EXPECT_GE(vm_scanner_buffer_size(), 40004);
    // A short source after the long one checks that the enlarged buffer still serves ordinary
    // tokens.
    EXPECT_EQ(scan("a \"\\tb\" c"), "IDENT:a STR:\\x09b IDENT:c");
}

// Each file set as input is read from its own start, even when the last one
// was left in the middle.
TEST_F(ScannerTest, EachInputStartsClean) {
    write_source("first.java", "one two three");
    write_source("second.java", "four");
    int value = 0;
    int first = start_source("first.java", &pool);
    ASSERT_EQ(vm_scan_token(&value), TOK_IDENT);
    EXPECT_STREQ(pool.getUtf8(value), "one");
    // The first file still has two words unread and its handle is open. Neither may leak into the
    // second input, so the next token must be four, followed by the end.
    int second = start_source("second.java", &pool);
    ASSERT_EQ(vm_scan_token(&value), TOK_IDENT);
    EXPECT_STREQ(pool.getUtf8(value), "four");
    EXPECT_EQ(vm_scan_token(&value), 0);
    sys_file_close(first);
    sys_file_close(second);
    // Releasing drops the buffer to size 0, and the scan after it must work without any other
    // setup.
    vm_scanner_release();
    EXPECT_EQ(vm_scanner_buffer_size(), 0);
    EXPECT_EQ(scan("again"), "IDENT:again");
}

} // namespace
