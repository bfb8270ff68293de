/*
 * Checks how an animation clip is read from bytes and how it is sampled into a pose. A clip is
 * parsed, bound to a skeleton by rnd_bind_clip, and sampled through the resulting map, which gives
 * for each channel the bone it moves and that bone's length. The sampling tests use fixture files
 * and recompute the expected values with glm. The parsing tests build small clips in memory, so
 * that one count or name line at a time can be wrong.
 */
#include "render/AnimClip.h"

#include "platform/sys_byteorder.h"
#include "render/Pose.h"
#include "render/Skeleton.h"
#include "tests/fixtures/glm_bridge.h"
#include "tests/fixtures/math_expect.h"
#include "tests/render/AnimationTest.h"

#include <cstring>

namespace {

using AnimClipTest = AnimationTest;

// A clip file written word by word: counts, keys and name lines as given.
struct ClipBytes {
    std::vector<std::uint8_t> bytes;
    void word(std::uint32_t value) {
        std::size_t at = bytes.size();
        // Growing may move the storage, so the position is kept as an offset and the pointer is
        // taken only afterwards.
        bytes.resize(at + 4);
        sys_write_u32le(bytes.data() + at, value);
    }
    void real(float value) {
        std::size_t at = bytes.size();
        bytes.resize(at + 4);
        sys_write_f32le(bytes.data() + at, value);
    }
    // A key is eight floats, 32 bytes, with its time first.
    void key(float time) {
        for (float v : {time, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f}) {
            real(v);
        }
    }
    void text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

// Writes the channel count, then for each channel a key count and its keys, then the names. With 3
// keys in the second channel and the default names this makes 4 + 100 + 100 + 4 = 208 bytes.
ClipBytes two_channels(int keysOfSecond, const std::string& names = "A\nB\n") {
    ClipBytes clip;
    clip.word(2);
    clip.word(3);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        clip.key(t);
    }
    clip.word(static_cast<std::uint32_t>(keysOfSecond));
    for (int k = 0; k < keysOfSecond; ++k) {
        // These times differ from those of the first channel and don't rise, yet the clip is
        // accepted with 3 keys here.
        clip.key(9.0f);
    }
    clip.text(names);
    return clip;
}

int parse(AnimClip& clip, const std::vector<std::uint8_t>& bytes) {
    return clip.parse(bytes.data(), static_cast<int>(bytes.size()));
}

// Holds a skeleton and a clip together with the map and pose made from them, so that all of them
// live as long as the test needs them.
struct Bound {
    Skeleton skeleton;
    AnimClip clip;
    const ChannelMap* map = nullptr;
    Pose* pose = nullptr;
    Bound(const char* skeletonFile, const char* clipFile) {
        std::string text = animation_fixture(skeletonFile);
        // EXPECT and not ASSERT, because ASSERT returns from the function and can't be used in a
        // constructor.
        EXPECT_EQ(skeleton.parse(text.data(), static_cast<int>(text.size())), 1);
        EXPECT_EQ(parse(clip, fixture_bytes(clipFile)), 1);
        // Binding needs the bones and the channel names, so both parses come first.
        map = rnd_bind_clip(&skeleton, &clip);
        pose = skeleton.createRestPose();
    }
    ~Bound() { delete pose; }
};

TEST_F(AnimClipTest, TheWritersClipReadsBackChannelForChannel) {
    Bound bound("twenty.skeleton", "three_keys.clip");
    const AnimClip& clip = bound.clip;
    ASSERT_EQ(clip.channelCount, 4);
    ASSERT_EQ(clip.keyCount, 3);
    const char* names[] = {"Spine", "RightUpperArm", "RightForearm", "Hips"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_STREQ(clip.names[c], names[c]);
    }
    EXPECT_EQ(clip.times[1], 0.4f);
    EXPECT_EQ(clip.duration(), 1.0f);
    // Positions are stored over the bone's length: the upper arm's 12 cm.
    EXPECT_NEAR(clip.key(1, 0).position.x, 1.0f, 1e-6f);
    glm::quat expected = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
    EXPECT_LT(rotation_difference(clip.key(1, 1).rotation, from_glm(expected)), 1e-6f);
}

TEST_F(AnimClipTest, OneKeyAnswersAtAnyTime) {
    Bound bound("two.skeleton", "one_key.clip");
    ASSERT_NE(bound.map, nullptr);
    const AnimKey& only = bound.clip.key(0, 0);
    // Times before, at and after the key: with a single key there is no pair to blend, so its
    // values must come back unchanged.
    for (float time : {-3.0f, 0.0f, 0.25f, 0.26f, 100.0f}) {
        bound.clip.sample(*bound.pose, bound.map, 0.7f, time);
        const PoseBone& tip = bound.pose->bones[1];
        EXPECT_LT(max_difference(tip.rotation, only.rotation), 1e-6f) << time;
        Vector3 position = only.position;
        // Keys hold positions in units of the bone's length, and sampling multiplies that length
        // back in.
        position.scale(bound.map->channels[0].length);
        EXPECT_LT(max_difference(tip.position, position), 1e-6f) << time;
        EXPECT_EQ(tip.weight, 0.7f);
    }
    // The loop compares the pose with the clip's own data; this fixed number would also catch an
    // error that both share.
    EXPECT_NEAR(bound.pose->bones[1].position.y, 3.5f, 1e-5f);
}

TEST_F(AnimClipTest, KeyTimesGiveTheirKeysAndBetweenThemTheArcAndTheLine) {
    Bound bound("twenty.skeleton", "three_keys.clip");
    const AnimClip& clip = bound.clip;
    for (int k = 0; k < 3; ++k) {
        clip.sample(*bound.pose, bound.map, 1.0f, clip.times[k]);
        for (int c = 0; c < clip.channelCount; ++c) {
            const PoseBone& bone = bound.pose->bones[bound.map->channels[c].bone];
            EXPECT_LT(max_difference(bone.rotation, clip.key(c, k).rotation), 1e-6f)
                << "key " << k << " channel " << c;
        }
    }
    // before and after are the keys a time should be blended from. 0.39 lies just short of the key
    // at 0.4 and still belongs to the first pair. 1.3 lies past the last key and keeps the last
    // pair, so g exceeds 1 and the motion is carried on beyond the end.
    struct Case {
        float time;
        int before;
        int after;
    } cases[] = {{0.1f, 0, 1}, {0.39f, 0, 1}, {0.7f, 1, 2}, {1.3f, 1, 2}};
    for (const Case& c : cases) {
        clip.sample(*bound.pose, bound.map, 0.5f, c.time);
        // The share of the way from one key to the next: 0.1 between keys at 0 and 0.4 would give
        // 0.25.
        float g = (c.time - clip.times[c.before]) / (clip.times[c.after] - clip.times[c.before]);
        for (int ch = 0; ch < clip.channelCount; ++ch) {
            const ChannelBinding& binding = bound.map->channels[ch];
            const AnimKey& d = clip.key(ch, c.before);
            const AnimKey& i = clip.key(ch, c.after);
            const PoseBone& bone = bound.pose->bones[binding.bone];
            glm::quat arc = glm::slerp(to_glm(d.rotation), to_glm(i.rotation), g);
            EXPECT_LT(rotation_difference(bone.rotation, from_glm(arc)), 1e-5f) << c.time;
            // Positions are blended in bone lengths first and scaled afterwards.
            glm::vec3 line = glm::mix(glm::vec3(d.position.x, d.position.y, d.position.z),
                                      glm::vec3(i.position.x, i.position.y, i.position.z), g) *
                             binding.length;
            EXPECT_LT(max_difference(bone.position, Vector3{line.x, line.y, line.z}), 1e-4f);
            EXPECT_EQ(bone.weight, 0.5f);
        }
    }
}

TEST_F(AnimClipTest, AChannelWithoutItsBoneChangesNothing) {
    Bound bound("two.skeleton", "unknown_channel.clip");
    ASSERT_NE(bound.map, nullptr);
    EXPECT_EQ(bound.map->channels[0].bone, -1); // "tip" is not "Tip"
    EXPECT_EQ(bound.map->channels[1].bone, 1);
    // An unsampled pose to compare with, since sampling writes into the bound one.
    Pose* rest = bound.skeleton.createRestPose();
    bound.clip.sample(*bound.pose, bound.map, 1.0f, 0.5f);
    // Compares all the bytes, so a changed weight on the unbound bone would be noticed as well.
    EXPECT_EQ(std::memcmp(&bound.pose->bones[0], &rest->bones[0], sizeof(PoseBone)), 0);
    EXPECT_NE(std::memcmp(&bound.pose->bones[1], &rest->bones[1], sizeof(PoseBone)), 0);
    delete rest;
}

TEST_F(AnimClipTest, NamesAreTheirLinesWithoutTheLineFeed) {
    // The last line may lack its line feed, a carriage return stays part of the name, lines beyond
    // the channel count are ignored, and an empty line is a valid empty name.
    struct Case {
        const char* names;
        const char* first;
        const char* second;
    } cases[] = {
        {"A\nB\n", "A", "B"},
        {"A\nB", "A", "B"},
        {"A\r\nBone 2\nrest\n", "A\r", "Bone 2"},
        {"\n\n", "", ""},
    };
    for (const Case& c : cases) {
        AnimClip clip;
        ASSERT_EQ(parse(clip, two_channels(3, c.names).bytes), 1) << c.names;
        EXPECT_STREQ(clip.names[0], c.first);
        EXPECT_STREQ(clip.names[1], c.second);
    }
}

TEST_F(AnimClipTest, FilesThatDoNotHoldTheirCountsAreRefused) {
    std::vector<std::uint8_t> whole = two_channels(3).bytes;
    ClipBytes huge;
    // The largest positive 32-bit count, so adding to it or multiplying it in 32 bits would
    // overflow.
    huge.word(0x7FFFFFFF);
    huge.word(0x7FFFFFFF);
    ClipBytes manyKeys;
    manyKeys.word(1);
    // At 32 bytes a key this many need 2^33 bytes, which is 0 in 32-bit arithmetic; a size check
    // done in 32 bits would let the file pass.
    manyKeys.word(0x10000000);
    manyKeys.key(0.0f);
    ClipBytes negative;
    // Read as a signed number this is -1, and the key count below is -2.
    negative.word(0xFFFFFFFF);
    ClipBytes negativeKeys;
    negativeKeys.word(1);
    negativeKeys.word(0xFFFFFFFE);
    // In the whole file the second channel's keys begin at byte 108, so the cut at 120 falls
    // inside its first key. Taking 4 bytes off the end removes exactly the two name lines.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"second channel with fewer keys", two_channels(2).bytes},
        {"second channel with more keys", two_channels(4).bytes},
        {"one name line", two_channels(3, "A\n").bytes},
        {"no name lines", two_channels(3, "").bytes},
        {"cut inside the second block", {whole.begin(), whole.begin() + 120}},
        {"cut before the names", {whole.begin(), whole.end() - 4}},
        {"cut inside the count", {whole.begin(), whole.begin() + 3}},
        {"counts far past the size", huge.bytes},
        {"keys far past the size", manyKeys.bytes},
        {"negative channel count", negative.bytes},
        {"negative key count", negativeKeys.bytes},
    };
    for (const Case& c : cases) {
        AnimClip clip;
        // A good file is read first, so the checks below also show that a refused file clears what
        // the clip held before.
        ASSERT_EQ(parse(clip, whole), 1);
        EXPECT_EQ(parse(clip, c.bytes), 0) << c.what;
        EXPECT_EQ(clip.channelCount, 0) << c.what;
        EXPECT_EQ(clip.keyCount, 0) << c.what;
        EXPECT_EQ(clip.names, nullptr) << c.what;
        EXPECT_EQ(clip.duration(), 0.0f) << c.what;
    }
    // A file that is only a count of 0 holds an empty clip.
    ClipBytes empty;
    // Four bytes are enough here: with no channels, neither a key count nor names follow.
    empty.word(0);
    AnimClip clip;
    EXPECT_EQ(parse(clip, empty.bytes), 1);
    EXPECT_EQ(clip.duration(), 0.0f);
}

} // namespace
