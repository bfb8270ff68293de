#pragma once

#include "platform/Quaternion.h"
#include "platform/Vector3.h"

#include <cstdint>

class Pose;
struct ChannelMap;

// One key of one channel: the bone's rotation and its position as a multiple
// of the bone's length.
struct AnimKey {
    Quaternion rotation;
    Vector3 position;
};

// An animation clip: channels that find their bones by name, each with a key
// at every one of the clip's key times. Read from a clip file: an i32 channel
// count N, N channel blocks (an i32 key count K, then K keys of eight f32:
// time, rotation x, y, z, w, position x, y, z), then N name lines. All words
// little-endian. Game thread.
class AnimClip {
public:
    AnimClip() = default;
    ~AnimClip() { release(); }
    AnimClip(const AnimClip&) = delete;
    AnimClip& operator=(const AnimClip&) = delete;

    // Drops the clip's channel maps and what it held, then reads a clip file
    // of size bytes. 1 on success; 0 for a file whose channels do not all
    // have the first one's key count, or whose blocks or names run past its
    // end (the clip is then empty).
    int parse(const std::uint8_t* words, int size);
    // Drops the clip's channel maps from the animation binding cache and
    // frees names, times and keys.
    void release();
    // The last key time; 0 without keys.
    float duration() const;
    // Writes the clip at time into the pose bones its channels map to:
    // rotation and position between the keys around time (extrapolated past
    // the last), the position times the channel's bone length, and weight.
    // Channels without a bone change nothing.
    void sample(Pose& pose, const ChannelMap* map, float weight, float time) const;

    // The key of channel c at key k.
    const AnimKey& key(int channel, int k) const { return keys[channel + k * channelCount]; }

    int channelCount = 0;
    char** names = nullptr; // owned
    int keyCount = 0;
    float* times = nullptr;
    AnimKey* keys = nullptr; // channel c at key k at c + k * channelCount
};
