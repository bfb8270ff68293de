/*
 * Checks the maps that tie the channels of a clip to the bones of a skeleton. The resource
 * engine's hash table keeps one map for each pair, so binding a pair again returns the same
 * pointer. Releasing or parsing either side drops the maps it takes part in, and shutting the
 * engine down drops them all. The tests follow this by counting the table's entries after each
 * step.
 */
#include "render/rnd_bind_clip.h"

#include "render/AnimClip.h"
#include "render/HashTable.h"
#include "render/Skeleton.h"
#include "tests/render/AnimationTest.h"

namespace {

using BindClipTest = AnimationTest;

void parse(Skeleton& skeleton, const std::string& text) {
    // A failed assertion in this helper ends only the helper, not the test that called it.
    ASSERT_EQ(skeleton.parse(text.data(), static_cast<int>(text.size())), 1);
}

void parse(AnimClip& clip, const char* name) {
    std::vector<std::uint8_t> bytes = fixture_bytes(name);
    ASSERT_EQ(clip.parse(bytes.data(), static_cast<int>(bytes.size())), 1);
}

int stored() {
    HashTable* cache = res_engine.animationBindingCache();
    // Entries in use are those allocated, 100 to a chunk, less the free ones: one chunk with 99
    // free gives 1.
    return cache->chunkCount() * 100 - cache->freeCount();
}

TEST_F(BindClipTest, APairIsMappedOnceByExactNamesWithTheBoneLengths) {
    Skeleton skeleton;
    parse(skeleton, animation_fixture("two.skeleton"));
    AnimClip clip;
    parse(clip, "unknown_channel.clip");
    const ChannelMap* map = rnd_bind_clip(&skeleton, &clip);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->channelCount, 2);
    // A channel with no bone of its name keeps its place in the map and gets -1.
    EXPECT_EQ(map->channels[0].bone, -1);
    EXPECT_EQ(map->channels[1].bone, 1);
    Vector3 tip;
    // The length is that of the translation row in the bone's matrix as read from the file.
    skeleton.bones[1].file.getRow(3, tip);
    EXPECT_EQ(map->channels[1].length, tip.length());
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(rnd_bind_clip(&skeleton, &clip), map);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(rnd_bind_clip(nullptr, &clip), nullptr);
}

// The first of two bones of a name is the one a channel finds.
TEST_F(BindClipTest, TheFirstBoneOfTheNameIsTaken) {
    Skeleton skeleton;
    parse(skeleton, bone_text("Tip", -1) + bone_text("Tip", 0));
    AnimClip clip;
    parse(clip, "one_key.clip");
    EXPECT_EQ(rnd_bind_clip(&skeleton, &clip)->channels[0].bone, 0);
}

TEST_F(BindClipTest, ReleasingOrReparsingDropsThePairsMaps) {
    Skeleton skeleton;
    parse(skeleton, animation_fixture("two.skeleton"));
    Skeleton other;
    parse(other, animation_fixture("twenty.skeleton"));
    AnimClip clip;
    parse(clip, "unknown_channel.clip");
    AnimClip second;
    parse(second, "one_key.clip");
    rnd_bind_clip(&skeleton, &clip);
    rnd_bind_clip(&skeleton, &second);
    rnd_bind_clip(&other, &clip);
    EXPECT_EQ(stored(), 3);

    // A skeleton read again with other names gets a map of the new names.
    skeleton.release();
    // Two of the three maps belonged to this skeleton; the one for the other skeleton stays.
    EXPECT_EQ(stored(), 1);
    parse(skeleton, bone_text("tip", -1));
    // The skeleton is at the same address as before, so a map left from the old names would show
    // here: channel 0 had no bone then and now finds bone 0.
    EXPECT_EQ(rnd_bind_clip(&skeleton, &clip)->channels[0].bone, 0);
    EXPECT_EQ(stored(), 2);

    // A clip parsed again drops its maps before it reads the new file.
    parse(clip, "one_key.clip");
    // Both maps of this clip go, one for each skeleton, which takes the count from 2 to 0.
    EXPECT_EQ(stored(), 0);
    const ChannelMap* map = rnd_bind_clip(&skeleton, &clip);
    EXPECT_EQ(map->channelCount, 1);
    EXPECT_EQ(map->channels[0].bone, -1); // "Tip" is not "tip"
    rnd_bind_clip(&other, &second);
    EXPECT_EQ(stored(), 2);
    second.release();
    EXPECT_EQ(stored(), 1);
}

TEST_F(BindClipTest, FreeingTheCacheDropsEveryMapAndNoCacheMapsNothing) {
    Skeleton skeleton;
    parse(skeleton, animation_fixture("two.skeleton"));
    AnimClip clip;
    parse(clip, "one_key.clip");
    ASSERT_NE(rnd_bind_clip(&skeleton, &clip), nullptr);
    res_engine.deinit();
    EXPECT_EQ(res_engine.animationBindingCache(), nullptr);
    EXPECT_EQ(rnd_bind_clip(&skeleton, &clip), nullptr);
    // Releasing a skeleton has to work while there is no cache to drop its maps from.
    skeleton.release();
    res_engine.init();
    EXPECT_EQ(stored(), 0);
}

} // namespace
