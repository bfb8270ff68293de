/*
 * Checks the tagged argument buffer from both ends: build and sys_argpack_encode turn variadic
 * arguments into tag words followed by values, and read walks those tags against a format of its
 * own. Raw words are inspected as well as values read back, so the layout is pinned along with the
 * round trip. The tags seen are 1 for an int, 2 for a float, 3 for a double and 4 for a string.
 */
#include "platform/ArgPack.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Turns variadic arguments into the va_list the encoder takes. A null target only measures; any
// other must have room for the whole result.
int encode(void* target, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int size = sys_argpack_encode(target, format, args);
    va_end(args);
    return size;
}

std::uint32_t word_at(const ArgPack& pack, int offset) {
    std::uint32_t word;
    std::memcpy(&word, static_cast<const unsigned char*>(pack.data()) + offset, 4);
    return word;
}

} // namespace

TEST(ArgPack, SixFloatsTakeFortyEightBytesAndReadBack) {
    ArgPack pack;
    // Each float arrives promoted to double but is stored in 4 bytes after a 4-byte tag: 6 * 8 =
    // 48.
    EXPECT_EQ(pack.build("ffffff", 1.0, -2.5, 3.25, 0.1, 1e10, -0.0), 48);
    EXPECT_EQ(pack.size(), 48);
    static const float kValues[] = {1.0f, -2.5f, 3.25f, 0.1f, 1e10f, -0.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(word_at(pack, i * 8), 2u);
        float stored;
        std::memcpy(&stored, static_cast<const unsigned char*>(pack.data()) + i * 8 + 4, 4);
        // Compares bytes because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&stored, &kValues[i], 4), 0) << i;
    }
    float f[6] = {};
    EXPECT_EQ(pack.read("ffffff", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), 6);
    EXPECT_EQ(std::memcmp(f, kValues, sizeof(f)), 0);
}

// A reader asking for more values than were written stops at the buffer's end
// (the sanitizer build sees any read past it) and leaves the rest untouched.
TEST(ArgPack, ReadingPastTheEndStoresNothingMore) {
    ArgPack pack;
    pack.build("ffffff", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
    float f[7] = {0, 0, 0, 0, 0, 0, 99.0f};
    EXPECT_EQ(pack.read("fffffff", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]), 6);
    EXPECT_EQ(f[5], 6.0f);
    EXPECT_EQ(f[6], 99.0f);

    ArgPack empty;
    float untouched = 5.0f;
    EXPECT_EQ(empty.read("f", &untouched), 0);
    EXPECT_EQ(untouched, 5.0f);
    EXPECT_EQ(empty.size(), 0);
}

TEST(ArgPack, AMismatchedTagStopsReading) {
    ArgPack pack;
    pack.build("fi", 1.5, 7);
    int i = -3;
    float f = 0;
    EXPECT_EQ(pack.read("i", &i), 0);
    EXPECT_EQ(i, -3);
    // Each read starts again at the front, so the failed one above consumed nothing; this one
    // takes the float and stops at the int's tag.
    EXPECT_EQ(pack.read("ff", &f, &f), 1);
    EXPECT_EQ(f, 1.5f);
}

struct StringRow {
    const char* text;
    // (length + 4) & ~3, which always leaves room for the terminator: 3 gives 4, 4 gives 8.
    std::uint32_t size; // the padded size word
};

// googletest finds this by argument-dependent lookup and names a failing row by its text.
void PrintTo(const StringRow& row, std::ostream* out) {
    *out << '"' << row.text << '"';
}

class ArgPackStrings : public testing::TestWithParam<StringRow> {};

TEST_P(ArgPackStrings, SizeIsTheLengthPlusFourRoundedDown) {
    const StringRow row = GetParam();
    ArgPack pack;
    // The 8 is the tag word plus the size word.
    EXPECT_EQ(pack.build("s", row.text), static_cast<int>(8 + row.size));
    EXPECT_EQ(word_at(pack, 0), 4u);
    EXPECT_EQ(word_at(pack, 4), row.size);
    char text[32];
    // The filler makes a missing terminator show up in the comparison.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(pack.read("s", text), 1);
    EXPECT_STREQ(text, row.text);
}

static const StringRow kStrings[] = {
    {"", 4}, {"abc", 4}, {"abcd", 8}, {"abcdefg", 8}, {"abcdefgh", 12},
};
INSTANTIATE_TEST_SUITE_P(Lengths, ArgPackStrings, testing::ValuesIn(kStrings));

TEST(ArgPack, MixedValuesRoundTripAndDoublesAreExact) {
    ArgPack pack;
    // Rounds to the next double above 0.1, so any loss of precision on the way changes the bytes.
    const double exact = 0.1 + 1e-17;
    // i(8) d(12) s"car"(12) f(8); other letters take no value.
    EXPECT_EQ(pack.build("i-d s+f", -42, exact, "car", 2.0), 40);
    EXPECT_EQ(word_at(pack, 8), 3u);
    int i = 0;
    double d = 0;
    char text[8] = {};
    float f = 0;
    EXPECT_EQ(pack.read("i d-s f", &i, &d, text, &f), 4);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(std::memcmp(&d, &exact, sizeof(d)), 0);
    EXPECT_STREQ(text, "car");
    EXPECT_EQ(f, 2.0f);

    // A null pointer skips its value; null strings are written as "".
    pack.build("is", 5, static_cast<const char*>(nullptr));
    // Old text shows that the empty string really is written.
    std::strcpy(text, "keep");
    EXPECT_EQ(pack.read("is", nullptr, text), 2);
    EXPECT_STREQ(text, "");
}

TEST(ArgPack, EncodeWithoutTargetGivesTheSizeAlone) {
    // The string takes 4 + 4 + 8 = 16 bytes, as "four" is padded to 8.
    EXPECT_EQ(encode(nullptr, "ifds", 1, 2.0, 3.0, "four"), 8 + 8 + 12 + 16);
    EXPECT_EQ(encode(nullptr, "xyz"), 0);
    EXPECT_EQ(encode(nullptr, nullptr), 0);
    unsigned char bytes[16];
    EXPECT_EQ(encode(bytes, "i", 0x01020304), 8);
    std::uint32_t tag;
    std::memcpy(&tag, bytes, 4);
    EXPECT_EQ(tag, 1u);
}

// Building again frees the first buffer (the sanitizer build's leak check
// fails the test otherwise); a format without values leaves the pack empty.
TEST(ArgPack, BuildingAgainReplacesTheBuffer) {
    ArgPack pack;
    pack.build("ff", 1.0, 2.0);
    pack.build("i", 3);
    EXPECT_EQ(pack.size(), 8);
    int i = 0;
    EXPECT_EQ(pack.read("i", &i), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(pack.build(""), 0);
    EXPECT_EQ(pack.data(), nullptr);
}
