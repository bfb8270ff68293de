/*
 * Checks what script code sees of the String natives by calling steps of compiled script classes
 * and reading back the answer, the log or the string pool. The first tests finalize a String
 * explicitly and count the pool's references to its text, before and after a full collection. The
 * rest pass texts in as values and compare lengths, parsed numbers, tokens and appended texts
 * against tables of rows, each traced so that a failure names its row.
 */
#include "tests/bindings/BindingsTest.h"

#include "script/runtime/StringPool.h"

namespace {

using StringNativesTest = BindingsTest;

// A script that finalizes a String itself leaves the collector's finalizer
// nothing to give back: a text the pool shares with another holder keeps
// that holder's reference.
TEST_F(StringNativesTest, AnExplicitFinalizeReleasesTheTextOnce) {
    StringPool* pool = machine->strings();
    // This reference stands for the other holder. It is taken before the script runs, so the
    // script's String shares the entry and the count can fall back to 1 but not to 0.
    ASSERT_NE(pool->add("shared"), nullptr);
    call("finalizeText");
    EXPECT_EQ(pool->references("shared"), 1);
    EXPECT_EQ(pool->getString("shared"), nullptr);
    // The collector now gets its own chance to finalize the dead String. A second release here
    // would take the count from 1 to 0 and drop a text that is still held.
    machine->gc();
    machine->runFinalization();
    machine->clearAuxList();
    EXPECT_EQ(pool->references("shared"), 1);
    // Gives back the reference taken by the add above.
    pool->release("shared");
}

TEST_F(StringNativesTest, AFinalizedStringHasNoTextLeft) {
    call("logFinalized");
    EXPECT_EQ(logged, "<null>\n");
    EXPECT_EQ(machine->strings()->references("gone"), 0);
}
} // namespace

namespace {

using StringTextTest = BindingsTest;

// Returns null when the script's answer is null, so callers can tell a missing token from a text.
const char* token_of(StringTextTest* test, const char* text, int index, const char* separators) {
    return test
        ->callOn("Texts", "token",
                 {test->stringValue(text), test->intValue(index), test->stringValue(separators)})
        .text;
}

TEST_F(StringTextTest, LengthAndNumbersOfTexts) {
    EXPECT_EQ(callOn("Texts", "length", {stringValue("abc")}).integer, 3);
    EXPECT_EQ(callOn("Texts", "length", {stringValue("")}).integer, 0);
    // Parsing stops at the first character that does not fit: "42abc" gives 42, and "1e3" gives 1
    // even as a float, because no exponent is read. A text without a leading number gives 0.
    static const struct {
        const char* text;
        int integer;
        float real;
    } kRows[] = {
        {"42abc", 42, 42.0f}, {"-7", -7, -7.0f}, {"2.5", 2, 2.5f},
        {"1e3", 1, 1.0f},     {"x", 0, 0.0f},    {"", 0, 0.0f},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(callOn("Texts", "intValue", {stringValue(row.text)}).integer, row.integer);
        EXPECT_EQ(callOn("Texts", "floatValue", {stringValue(row.text)}).real, row.real);
    }
}

TEST_F(StringTextTest, TokensSkipRunsOfSeparators) {
    // Tokens are counted from 0 and empty pieces are not counted, so in "a,,b" index 1 is "b" and
    // index 2 is null. Each character of the separator text separates by itself: ",;" splits
    // "a;b,c" into three.
    static const struct {
        const char* text;
        int index;
        const char* separators;
        const char* token; // null: no such token
    } kRows[] = {
        {"a,,b", 0, ",", "a"},     {"a,,b", 1, ",", "b"},        {"a,,b", 2, ",", nullptr},
        {" x  y ", 0, " ", "x"},   {" x  y ", 1, " ", "y"},      {" x  y ", 2, " ", nullptr},
        {"a;b,c", 2, ",;", "c"},   {"abc", 0, ",", "abc"},       {",,,", 0, ",", nullptr},
        {"abc", -1, ",", nullptr}, {"abc", 0, nullptr, nullptr},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(testing::Message() << '"' << row.text << "\" " << row.index);
        const char* token = token_of(this, row.text, row.index, row.separators);
        if (row.token == nullptr) {
            EXPECT_EQ(token, nullptr);
        } else {
            EXPECT_STREQ(token, row.token);
        }
    }
}

// Texts of 255, 256 and 300 bytes: the split copy has room for the text and
// its terminator (the sanitizer build checks the buffer's end).
TEST_F(StringTextTest, LongTextsSplitWhole) {
    for (int length : {255, 256, 300}) {
        SCOPED_TRACE(length);
        // The two bytes of ",b" complete the length: 300 is 298 letters and the tail.
        std::string text(static_cast<std::size_t>(length - 2), 'a');
        text += ",b";
        EXPECT_STREQ(token_of(this, text.c_str(), 1, ","), "b");
        EXPECT_EQ(token_of(this, text.c_str(), 0, ","), std::string(length - 2, 'a'));
    }
}

TEST_F(StringTextTest, AppendAddsTakesOffOrKeeps) {
    const std::string longest(255, 'z');
    // Code 8 takes the last character off, other codes below 32 change nothing, and 32 is the
    // first that is added. A result holds at most 255 characters: a full text ignores 'x', and 300
    // characters count as their first 255, so code 8 leaves 254.
    static const struct {
        std::string text;
        int character;
        std::string result;
    } kRows[] = {
        {"", 8, ""},
        {"ab", 8, "a"},
        {"ab", 10, "ab"},
        {"ab", 99, "abc"},
        {"ab", 31, "ab"},
        {"ab", 32, "ab "},
        {"", 'x', "x"},
        {longest, 'x', longest},
        {longest, 8, std::string(254, 'z')},
        {std::string(300, 'q'), 8, std::string(254, 'q')},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.text.size() << " + " << row.character);
        EXPECT_EQ(std::string(callOn("Texts", "append",
                                     {stringValue(row.text.c_str()), intValue(row.character)})
                                  .text),
                  row.result);
    }
    // A result is the one String of its text.
    Instance* existing = machine->newString("abc");
    EXPECT_EQ(callOn("Texts", "append", {stringValue("ab"), intValue('c')}).object, existing);
}

} // namespace
