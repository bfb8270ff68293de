/*
 * Pins down how the pool hashes, buckets, counts and frees texts. A text goes through the static
 * hash and bucketOf to one of 1024 buckets, where add either finds an equal text and counts one
 * more reference or makes a new entry, and release takes one reference back. The tests watch this
 * through bucketSize and references, and each pool is local to its test, so no entry carries over.
 */
#include "script/runtime/StringPool.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(StringPool, TheHashIsTheLengthTimesOneSignedByte) {
    struct Row {
        std::string text;
        int hash;
        int bucket;
    };
    // The byte is the fourth in the rows of four or more bytes and the first in the shorter ones:
    // "ab" gives 2 * 97 = 194, "abcd" gives 4 * 100 = 400. It counts as signed, so the byte 0xC3
    // gives -61, and the mask 1023 turns that into bucket 963 instead of a negative index.
    const Row rows[] = {
        {"", 0, 0},
        {"ab", 194, 194},
        {"abcd", 400, 400},
        {"xyzd and more", 13 * 'd', (13 * 'd') & 1023},
        {"\xC3", -61, -61 & 1023},
        {"abc\x80", 4 * -128, (4 * -128) & 1023},
    };
    for (const Row& row : rows) {
        int length = static_cast<int>(row.text.size());
        EXPECT_EQ(StringPool::hash(row.text.c_str(), length), row.hash) << row.text;
        EXPECT_EQ(StringPool::bucketOf(row.hash), row.bucket) << row.text;
    }
    // A product past 32 bits wraps instead of overflowing.
    std::string huge(0x02000000, 'z');
    // 33554432 * 122 is 4093640704, above the int range, so the expected value is multiplied as
    // unsigned and then converted, which gives -201326592.
    EXPECT_EQ(StringPool::hash(huge.c_str(), static_cast<int>(huge.size())),
              static_cast<int>(0x02000000u * static_cast<unsigned>('z')));
}

TEST(StringPool, TextsLandInTheBucketOfTheirHash) {
    StringPool pool;
    const char* negative = pool.add("\xC3");
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(pool.bucketSize(-61 & 1023), 1);
    pool.add("ab");
    EXPECT_EQ(pool.bucketSize(194), 1);
    EXPECT_EQ(pool.bucketSize(StringPool::bucketOf(StringPool::hash("", 0))), 0);
    pool.add("");
    EXPECT_EQ(pool.bucketSize(0), 1);
}

TEST(StringPool, ReferencesAreCountedAndTheLastReleaseFreesTheText) {
    StringPool pool;
    // An array separate from the literals, so the next checks show that the pool hands out its own
    // copy and matches by content.
    char text[] = "shared";
    const char* first = pool.add(text);
    EXPECT_NE(first, text);
    EXPECT_EQ(pool.add(text), first);
    EXPECT_EQ(pool.add("shared", 6), first);
    EXPECT_EQ(pool.references("shared"), 3);

    pool.release("shared");
    pool.release(first);
    EXPECT_EQ(pool.references("shared"), 1);
    pool.release("shared");
    EXPECT_EQ(pool.references("shared"), 0);
    // The count is already zero here; a surplus release, a null and an unknown text are all
    // accepted without effect.
    pool.release("shared");
    pool.release(nullptr);
    pool.release("never pooled");
    EXPECT_EQ(pool.add(nullptr), nullptr);

    // A text freed and added again is a fresh entry with one reference.
    pool.add("shared");
    EXPECT_EQ(pool.references("shared"), 1);
}

TEST(StringPool, ARememberedStringStaysAsReferencesGrow) {
    StringPool pool;
    int target = 0;
    // The address of a plain int, used for identity alone: the test relies on the pool keeping and
    // returning the pointer without following it.
    auto* string = reinterpret_cast<Instance*>(&target);
    const char* text = pool.add("literal");
    EXPECT_EQ(pool.getString(text), nullptr);
    pool.setString(text, string);
    pool.add("literal");
    pool.add("literal");
    EXPECT_EQ(pool.getString("literal"), string);
    pool.release("literal");
    EXPECT_EQ(pool.getString("literal"), string);
    pool.setString("not pooled", string);
    EXPECT_EQ(pool.getString("not pooled"), nullptr);
    EXPECT_EQ(pool.getString(nullptr), nullptr);
}

// Fifty texts of one length and fourth byte share a bucket and its chain;
// each is found by its bytes and each release order leaves the rest intact.
TEST(StringPool, TextsSharingABucketAreFoundAndReleaseInAnyOrder) {
    std::vector<std::string> texts;
    for (int i = 0; i < 50; ++i) {
        texts.push_back(std::string("ab") + static_cast<char>('A' + i) + "q");
    }
    const int bucket = StringPool::bucketOf(4 * 'q');
    // Orders: first added first, last added first, from the middle outwards.
    std::vector<std::vector<int>> orders(3);
    for (int i = 0; i < 50; ++i) {
        orders[0].push_back(i);
        orders[1].push_back(49 - i);
        // Gives 25, 24, 26, 23 and so on to 49 and 0, so each index comes up once.
        orders[2].push_back(i % 2 == 0 ? 25 + i / 2 : 24 - i / 2);
    }
    for (const std::vector<int>& order : orders) {
        StringPool pool;
        for (const std::string& text : texts) {
            pool.add(text.c_str());
        }
        ASSERT_EQ(pool.bucketSize(bucket), 50);
        for (int released = 0; released < 50; ++released) {
            pool.release(texts[order[released]].c_str());
            EXPECT_EQ(pool.bucketSize(bucket), 49 - released);
            for (int later = released + 1; later < 50; ++later) {
                ASSERT_EQ(pool.references(texts[order[later]].c_str()), 1)
                    << "text " << order[later] << " after releasing " << released + 1;
            }
        }
    }
}
