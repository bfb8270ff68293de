/*
 * Loads a key-framed animation from a block of bytes and writes it into a pose at a given time.
 * parse checks counts, block sizes and name lines before it allocates, then fills the names, one
 * time list shared by the channels, and the keys; release frees them again and also serves parse
 * as its first step and its clean-up after a failed allocation. sample picks the two keys around a
 * time and writes through a ChannelMap whose entry c belongs to the clip's channel c.
 */
#include "render/AnimClip.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_memory.h"
#include "render/Pose.h"
#include "render/rnd_bind_clip.h"

#include <cstring>

namespace {

constexpr std::int64_t kWordBytes = 4;
constexpr std::int64_t kKeyWords = 8; // time, rotation x y z w, position x y z

// One name line of the text after the blocks: from at to its LF (not kept) or
// to the end. False when nothing is left.
bool name_line(const std::uint8_t* data, std::int64_t size, std::int64_t* at, std::int64_t* start,
               std::int64_t* length) {
    // An LF that ends the data leaves at equal to size, so no extra empty line follows it. An
    // empty line before that still counts as a name of length 0.
    if (*at >= size) {
        return false;
    }
    *start = *at;
    const void* lf = std::memchr(data + *at, '\n', static_cast<std::size_t>(size - *at));
    std::int64_t end = lf != nullptr ? static_cast<const std::uint8_t*>(lf) - data : size;
    *length = end - *start;
    *at = lf != nullptr ? end + 1 : size;
    return true;
}

} // namespace

int AnimClip::parse(const std::uint8_t* words, int size) {
    release();
    if (words == nullptr || size < kWordBytes) {
        return 0;
    }
    std::int64_t total = size;
    std::int64_t channels = static_cast<std::int32_t>(sys_read_u32le(words));
    if (channels < 0) {
        return 0;
    }
    std::int64_t keyTotal = 0;
    if (channels > 0) {
        if (total < 2 * kWordBytes) {
            return 0;
        }
        keyTotal = static_cast<std::int32_t>(sys_read_u32le(words + kWordBytes));
        if (keyTotal < 0) {
            return 0;
        }
    }
    // Counts are checked against the size before they are multiplied
    // together, so no product leaves 64 bits.
    std::int64_t block = kWordBytes + keyTotal * kKeyWords * kWordBytes;
    if (channels > total / kWordBytes || (channels > 0 && block > total)) {
        return 0;
    }
    // With 2 channels of 3 keys a block is 4 + 3 * 32 = 100 bytes, so the names start at byte 204.
    std::int64_t textAt = kWordBytes + channels * block;
    if (textAt > total) {
        return 0;
    }
    // Channel 0 supplied keyTotal. The count words read here lie inside the data because textAt
    // was checked first.
    for (std::int64_t c = 1; c < channels; ++c) {
        std::int64_t k = static_cast<std::int32_t>(sys_read_u32le(words + kWordBytes + c * block));
        if (k != keyTotal) {
            return 0;
        }
    }
    // Every name line is there before anything is allocated.
    std::int64_t at = textAt;
    for (std::int64_t c = 0; c < channels; ++c) {
        std::int64_t start;
        std::int64_t length;
        if (!name_line(words, total, &at, &start, &length)) {
            return 0;
        }
    }

    int n = static_cast<int>(channels);
    int k = static_cast<int>(keyTotal);
    if (n > 0) {
        names = static_cast<char**>(sys_alloc(n * static_cast<int>(sizeof(char*))));
        if (names == nullptr) {
            return 0;
        }
        // Zeroed so that release, after a failure part-way through the names, meets null instead
        // of garbage in the entries not yet filled.
        std::memset(names, 0, sizeof(char*) * static_cast<std::size_t>(n));
    }
    // Set before the remaining allocations, because release uses it to walk the names.
    channelCount = n;
    if (n > 0 && k > 0) {
        times = static_cast<float*>(sys_alloc(k * static_cast<int>(sizeof(float))));
        keys = static_cast<AnimKey*>(
            sys_alloc(static_cast<int>(static_cast<std::int64_t>(n) * k * sizeof(AnimKey))));
        if (times == nullptr || keys == nullptr) {
            release();
            return 0;
        }
        // Set only once both arrays exist. It stays 0 for a clip without channels or keys, which
        // makes the copy loop below and sample do nothing.
        keyCount = k;
    }
    for (int c = 0; c < n; ++c) {
        const std::uint8_t* record = words + kWordBytes + c * block + kWordBytes;
        for (int i = 0; i < keyCount; ++i, record += kKeyWords * kWordBytes) {
            // The key times come from channel 0; the time words of the other channels are skipped
            // without being compared.
            if (c == 0) {
                times[i] = sys_read_f32le(record);
            }
            // Channels of the same key lie side by side: with 2 channels, channel 1 at key 2 is
            // element 5.
            AnimKey& target = keys[c + i * n];
            target.rotation.x = sys_read_f32le(record + 4);
            target.rotation.y = sys_read_f32le(record + 8);
            target.rotation.z = sys_read_f32le(record + 12);
            target.rotation.w = sys_read_f32le(record + 16);
            target.position.set(sys_read_f32le(record + 20), sys_read_f32le(record + 24),
                                sys_read_f32le(record + 28));
        }
    }
    at = textAt;
    for (int c = 0; c < n; ++c) {
        std::int64_t start = at;
        std::int64_t length = 0;
        // Repeats the walk that succeeded above from the same start, so the result needs no second
        // check.
        name_line(words, total, &at, &start, &length);
        names[c] = static_cast<char*>(sys_alloc(static_cast<int>(length) + 1));
        if (names[c] == nullptr) {
            release();
            return 0;
        }
        std::memcpy(names[c], words + start, static_cast<std::size_t>(length));
        names[c][length] = 0;
    }
    return 1;
}

void AnimClip::release() {
    rnd_unbind_clip(this);
    for (int c = 0; c < channelCount && names != nullptr; ++c) {
        sys_free(names[c]);
    }
    sys_free(names);
    // Pointers and counts are reset so that release can run again, as it does when parse is
    // followed by the destructor.
    names = nullptr;
    channelCount = 0;
    sys_free(times);
    times = nullptr;
    sys_free(keys);
    keys = nullptr;
    keyCount = 0;
}

float AnimClip::duration() const {
    return keyCount > 0 ? times[keyCount - 1] : 0.0f;
}

void AnimClip::sample(Pose& pose, const ChannelMap* map, float weight, float time) const {
    if (keyCount == 0 || map == nullptr) {
        return;
    }
    int i = 0;
    // At or before the first key, i and d are both 0 and g stays 1, which holds the first key.
    // With times 0, 1, 3, a time of 2 gives i = 2, d = 1, g = 0.5; a time of 4 finds no later key,
    // keeps i = 2 and gives g = 1.5, which extrapolates.
    if (time > times[0]) {
        i = keyCount - 1;
        for (int k = 1; k < keyCount; ++k) {
            if (times[k] >= time) {
                i = k;
                break;
            }
        }
    }
    int d = i > 0 ? i - 1 : 0;
    float g = 1.0f;
    // Equal key times (only a file can give them) take the later key.
    if (i > 0 && times[i] != times[d]) {
        g = (time - times[d]) / (times[i] - times[d]);
    }
    // The smaller count keeps the loop inside both the clip's keys and the map's channels.
    int n = channelCount < map->channelCount ? channelCount : map->channelCount;
    for (int c = 0; c < n; ++c) {
        const ChannelBinding& binding = map->channels[c];
        if (binding.bone < 0 || binding.bone >= pose.count) {
            continue;
        }
        const AnimKey& at = key(c, i);
        const AnimKey& before = key(c, d);
        PoseBone& bone = pose.bones[binding.bone];
        // The later key is passed first, so the parameter is 1 - g: 0 at the later key and 1 at
        // the earlier one.
        bone.rotation.setSlerp(at.rotation, before.rotation, 1.0f - g);
        float u = 1.0f - g;
        bone.position.set((u * before.position.x + g * at.position.x) * binding.length,
                          (u * before.position.y + g * at.position.y) * binding.length,
                          (u * before.position.z + g * at.position.z) * binding.length);
        // The weight is stored beside the bone's values and does not scale them here.
        bone.weight = weight;
    }
}
