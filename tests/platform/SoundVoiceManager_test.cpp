/*
 * Drives a SoundVoiceManager against the loopback device, checking both its records and the voices
 * that really sound. A request only fills a record; update then grants voices to the nearest
 * requests, within the device budget and the voices of each sample, and frees the records that
 * lose. The tests see a record's state go from 0 (free) to 1 (waiting), 2 (playing) and 3 (playing
 * and renewed). A loop has to be requested again before each update to go on, unless it carries
 * SYS_VOICE_PERSIST. The device must be open before the manager's init, so the fixture runs the
 * base SetUp first.
 */
#include "platform/SoundVoiceManager.h"

#include "platform/JobQueue.h"
#include "tests/platform/SoundDeviceTest.h"
#include "tests/support/ThreadFixtures.h"

#include <limits>

namespace {

// A manager of the test's own on a device with a budget of 4 voices, the
// listener at the origin facing +z with +y up.
class VoiceManager : public SoundDeviceTest {
protected:
    VoiceManager() : SoundDeviceTest(4) {}
    void SetUp() override {
        SoundDeviceTest::SetUp();
        manager.init();
        ASSERT_EQ(manager.listenerId(), 0);
        // Four groups of three floats: the third is the facing direction and the fourth is up. The
        // first two stay zero, which puts the listener at the origin.
        const float listener[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
        manager.setListener(listener);
    }
    // Sources lie on the x axis, so the distance to the listener is the absolute value of x.
    static VoiceParams at(float x, std::uint32_t flags = SYS_VOICE_LOOP) {
        VoiceParams params;
        params.flags = flags;
        params.position[0] = x;
        return params;
    }
    // The record of owner and key, or null.
    const SoundRequest* find(std::uint32_t key, const void* owner = nullptr) const {
        // The tests pass themselves as owner, so a null owner here stands for this. Key 0 can be
        // shared by many one-shots; the lowest record index wins then.
        for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
            const SoundRequest& record = manager.record(i);
            if (record.state != 0 && record.key == key && record.owner == (owner ? owner : this)) {
                return &record;
            }
        }
        return nullptr;
    }
    // The playing voices of slot.
    static int playing(int slot) {
        int count = 0;
        for (int voice = 0; voice < SYS_SOUND_VOICES; ++voice) {
            // A voice handle holds the sample slot above bit 16 and the voice index below it: slot
            // 1, voice 2 is 65538.
            count += sys_sound_voice_playing(slot << 16 | voice);
        }
        return count;
    }

    SoundVoiceManager manager;
};

TEST_F(VoiceManager, RequestsFartherThanOneHundredUnitsAreRefused) {
    const int slot = sample("sine_m16.wav", 8, 1);
    ASSERT_EQ(slot, 0);
    struct Case {
        float x;
        int result;
    };
    // The limit itself is accepted on both sides. NaN compares false with everything, so a bare
    // "greater than the limit" check would let it through; its row demands a refusal. Keys count
    // up from 1, so key 1 is the row 100.5 and key 2 the row 100.
    const Case kCases[] = {{100.5f, -1},
                           {100.0f, 0},
                           {-100.0f, 0},
                           {0.0f, 0},
                           {std::numeric_limits<float>::quiet_NaN(), -1},
                           {std::numeric_limits<float>::infinity(), -1}};
    std::uint32_t key = 1;
    for (const Case& row : kCases) {
        EXPECT_EQ(manager.request(slot, key++, this, at(row.x)), row.result) << row.x;
    }
    EXPECT_EQ(find(1), nullptr); // a refusal changes nothing
    ASSERT_NE(find(2), nullptr);
    EXPECT_EQ(find(2)->state, 1);
    // The record keeps the squared distance: 100 * 100.
    EXPECT_EQ(find(2)->distance, 10000.0f);
}

TEST_F(VoiceManager, TheBudgetKeepsTheNearestAndFreesTheRest) {
    const int slot = sample("sine_m16.wav", 8, 1);
    ASSERT_EQ(slot, 0);
    // Six requests of one 8-voice sample, key k at k units.
    for (std::uint32_t key = 1; key <= 6; ++key) {
        ASSERT_EQ(manager.request(slot, key, this, at(static_cast<float>(key))), 0);
    }
    // The sample has 8 voices, so only the budget of 4 limits the grants. Keys 5 and 6 lose, and
    // their records are freed rather than left waiting for a later frame.
    manager.update();
    for (std::uint32_t key = 1; key <= 6; ++key) {
        const SoundRequest* record = find(key);
        if (key <= 4) {
            ASSERT_NE(record, nullptr) << key;
            EXPECT_EQ(record->state, 2) << key;
            EXPECT_EQ(sys_sound_voice_playing(record->voice), 1) << key;
        } else {
            EXPECT_EQ(record, nullptr) << key;
        }
    }
    EXPECT_EQ(playing(slot), 4);
    // The next frame the two that lost come nearest: two playing ones are
    // stopped and freed to make room.
    for (std::uint32_t key = 1; key <= 6; ++key) {
        // All six keys ask again, since a loop that is not renewed would stop for that reason
        // alone. The distances are now 1, 2, 3, 4, 0.5 and 0.5, which leaves out keys 3 and 4.
        float x = key >= 5 ? 0.5f : static_cast<float>(key);
        ASSERT_EQ(manager.request(slot, key, this, at(x)), 0);
    }
    manager.update();
    for (std::uint32_t key : {1u, 2u, 5u, 6u}) {
        ASSERT_NE(find(key), nullptr) << key;
        EXPECT_EQ(find(key)->state, 2) << key;
    }
    EXPECT_EQ(find(3), nullptr);
    EXPECT_EQ(find(4), nullptr);
    EXPECT_EQ(playing(slot), 4);
}

TEST_F(VoiceManager, ASampleGrantsNoMoreThanItsVoices) {
    const int slot = sample("sine_m16.wav", 2, 1);
    ASSERT_EQ(slot, 0);
    ASSERT_EQ(manager.request(slot, 1, this, at(3.0f)), 0);
    ASSERT_EQ(manager.request(slot, 2, this, at(1.0f)), 0);
    ASSERT_EQ(manager.request(slot, 3, this, at(2.0f)), 0);
    // The budget would allow all three, but the sample has 2 voices. Key 1 asked first and still
    // loses, because it is the farthest at 3 units: distance decides, not the order of requests.
    manager.update();
    EXPECT_EQ(find(1), nullptr);
    ASSERT_NE(find(2), nullptr);
    ASSERT_NE(find(3), nullptr);
    EXPECT_NE(find(2)->voice, find(3)->voice);
    EXPECT_EQ(playing(slot), 2);
}

// The same sound is loaded three times so that each kind of request has a slot of its own and
// playing can count them apart.
TEST_F(VoiceManager, AnUnrenewedLoopStopsAndAOneShotPlaysOn) {
    const int looped = sample("sine_m16.wav", 2, 1);
    const int once = sample("sine_m16.wav", 2, 1);
    const int kept = sample("sine_m16.wav", 2, 1);
    ASSERT_EQ(manager.request(looped, 1, this, at(1.0f, SYS_VOICE_LOOP)), 0);
    ASSERT_EQ(manager.request(once, 0, this, at(1.0f, 0)), 0);
    ASSERT_EQ(manager.request(kept, 2, this, at(1.0f, SYS_VOICE_LOOP | SYS_VOICE_PERSIST)), 0);
    manager.update();
    EXPECT_EQ(playing(looped) + playing(once) + playing(kept), 3);
    // Renewed, the loop plays on; a renewal of a one-shot's key 0 is a new one-shot.
    ASSERT_EQ(manager.request(looped, 1, this, at(2.0f, SYS_VOICE_LOOP)), 0);
    // State 3 marks a playing record as renewed since the last update. The update turns it back to
    // 2, and a loop without SYS_VOICE_PERSIST that is still at 2 when the next update comes is
    // stopped and freed.
    EXPECT_EQ(find(1)->state, 3);
    manager.update();
    EXPECT_EQ(find(1)->state, 2);
    EXPECT_EQ(playing(looped), 1);
    EXPECT_EQ(find(0), nullptr); // the one-shot's record went at the last update
    EXPECT_EQ(playing(once), 1);
    // Nobody renews now.
    manager.update();
    EXPECT_EQ(find(1), nullptr);
    EXPECT_EQ(playing(looped), 0);
    EXPECT_EQ(playing(once), 1);
    ASSERT_NE(find(2), nullptr); // the sign bit keeps it
    EXPECT_EQ(find(2)->state, 2);
    EXPECT_EQ(playing(kept), 1);
}

TEST_F(VoiceManager, CancelStopsAndFrees) {
    const int slot = sample("sine_m16.wav", 2, 1);
    ASSERT_EQ(manager.request(slot, 7, this, at(1.0f)), 0);
    EXPECT_EQ(manager.cancel(7, this), 0); // not yet playing
    EXPECT_EQ(find(7), nullptr);
    ASSERT_EQ(manager.request(slot, 7, this, at(1.0f)), 0);
    manager.update();
    // Copied now, because the record can no longer be found after the cancel.
    const int voice = find(7)->voice;
    EXPECT_EQ(sys_sound_voice_playing(voice), 1);
    // The folder's address serves only as a different owner value; key and owner must both match.
    EXPECT_EQ(manager.cancel(7, &folder), -1); // another owner
    EXPECT_EQ(manager.cancel(7, this), 0);
    EXPECT_EQ(sys_sound_voice_playing(voice), 0);
    EXPECT_EQ(manager.cancel(7, this), -1);
    for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
        EXPECT_EQ(manager.record(i).distance, SoundVoiceManager::FREE_DISTANCE);
    }
}

TEST_F(VoiceManager, OneShotsTakeFreeRecordsUntilNoneIsLeft) {
    const int slot = sample("sine_m16.wav", 2, 1);
    for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
        // Key 0 without the loop flag does not match an earlier record, so each call takes a new
        // one until the table is full. A keyed loop is then refused as well.
        ASSERT_EQ(manager.request(slot, 0, this, at(1.0f, 0)), 0) << i;
    }
    EXPECT_EQ(manager.request(slot, 0, this, at(1.0f, 0)), -1);
    EXPECT_EQ(manager.request(slot, 9, this, at(1.0f)), -1);
    manager.update();
    EXPECT_EQ(playing(slot), 2);
}

TEST_F(VoiceManager, TheUpdateCommitsTheFrameOnTheJobWorker) {
    const int slot = sample("sine_m16.wav", 2, 1);
    ASSERT_EQ(manager.request(slot, 1, this, at(5.0f)), 0);
    manager.update();
    // The update hands the commit to the job worker. Rendering before the queue is idle could
    // measure the device without the new position.
    ASSERT_TRUE(poll_until([] { return !JobQueue::busy(); }));
    sound_render(SOUND_RATE / 10);
    std::vector<std::int16_t> block = sound_render(SOUND_RATE / 10);
    // At +x, on the right: the commit job placed it.
    EXPECT_GT(sound_rms(block, 1), 2.0 * sound_rms(block, 0));
    // The ratio alone would also hold for two nearly silent channels, so the right one must reach
    // a real level too.
    EXPECT_GT(sound_rms(block, 1), 1000.0);
}

} // namespace
