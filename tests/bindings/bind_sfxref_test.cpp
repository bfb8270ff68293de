// The SfxRef natives: the voice requests they make of the voice manager, and
// the effect mixed on the loopback device.
#include "platform/JobQueue.h"
#include "platform/SoundVoiceManager.h"
#include "platform/sys_sound_device.h"
#include "platform/sys_sound_sample.h"
#include "resources/SoundResource.h"
#include "tests/bindings/GameObjectsTest.h"
#include "tests/support/SoundLoopback.h"
#include "tests/support/ThreadFixtures.h"
#include "world/SfxRef.h"
#include "world/world_volume.h"

#include <cmath>

namespace {

class SfxRefNatives : public GameObjectsTest {
public:
    void SetUp() override {
        GameObjectsTest::SetUp();
        sys_voice_manager.init();
    }
    void TearDown() override {
        sys_voice_manager.init();
        GameObjectsTest::TearDown();
    }
    // A loaded sound record whose sample slot is slot.
    static Resource* sound(int slot) {
        Resource* made = record(UC_SOUND);
        static_cast<SoundResource*>(made)->data.slot = slot;
        made->detail = 1.0f;
        return made;
    }
    Answer sfx(const char* method, const std::vector<Value>& arguments) {
        return callOn("Sounds", method, arguments);
    }
    Value sfxValue(Instance* object) { return objectValue(object, "LSfxRef;"); }
    // The request of the sound under voice key 0, or null.
    static const SoundRequest* request(const Resource* played) {
        for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
            const SoundRequest& r = sys_voice_manager.record(i);
            if (r.state != 0 && r.key == 0 && r.owner == SfxRef::owner(played->id)) {
                return &r;
            }
        }
        return nullptr;
    }
};

// Both plays scale by the effects volume, with pitch, flags and key 0;
// stop cancels the request of the key.
TEST_F(SfxRefNatives, PlaysRequestTheEffectScaledByTheEffectsVolume) {
    world_volume[WORLD_VOLUME_EFFECTS] = 0.4f;
    Resource* tone = sound(3);
    Instance* effect = handleObject("SfxRef", tone);
    EXPECT_EQ(sfx("playWith", {sfxValue(effect), floatValue(1.0f), floatValue(0.5f), intValue(0)})
                  .integer,
              0);
    const SoundRequest* r = request(tone);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->slot, 3);
    EXPECT_FLOAT_EQ(r->params.volume, 0.2f);
    EXPECT_EQ(r->params.pitch, 1.0f);
    EXPECT_EQ(r->params.flags, 0u);
    sfx("stop", {sfxValue(effect), intValue(0)});
    EXPECT_EQ(request(tone), nullptr);

    sfx("playWith", {sfxValue(effect), floatValue(1.5f), floatValue(1.0f), intValue(1)});
    r = request(tone);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->params.volume, 0.4f);
    EXPECT_EQ(r->params.pitch, 1.5f);
    EXPECT_EQ(r->params.flags, static_cast<uint32_t>(SYS_VOICE_LOOP));
    sfx("stop", {sfxValue(effect), intValue(0)});

    sfx("play", {sfxValue(effect)});
    r = request(tone);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->params.volume, 0.4f);
    EXPECT_EQ(r->params.pitch, 1.0f);
    EXPECT_EQ(r->params.flags, 0u);
}

// A sound that is not loaded (no sample slot, an empty handle, a handle to
// something else) answers -1 and requests nothing.
TEST_F(SfxRefNatives, ASoundThatIsNotLoadedAnswersMinusOne) {
    Resource* unloaded = sound(-1);
    Instance* targets[] = {handleObject("SfxRef", unloaded), handleObject("SfxRef", nullptr),
                           handleObject("SfxRef", record(UC_IGAME))};
    for (Instance* target : targets) {
        EXPECT_EQ(
            sfx("playWith", {sfxValue(target), floatValue(1.0f), floatValue(1.0f), intValue(0)})
                .integer,
            -1);
        sfx("play", {sfxValue(target)});
        sfx("stop", {sfxValue(target), intValue(0)});
    }
    EXPECT_EQ(request(unloaded), nullptr);
}

// On the loopback device: the effect played at 0.5 with the effects volume
// 0.4 mixes at the level of the same sound requested directly at 0.2.
class SfxRefMix : public SfxRefNatives {
public:
    void SetUp() override {
        SfxRefNatives::SetUp();
        sound_loopback_configure();
        ASSERT_EQ(sys_sound_init(), 0);
        sys_voice_manager.init();
        const float listener[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
        sys_voice_manager.setListener(listener);
    }
    void TearDown() override {
        SfxRefNatives::TearDown();
        sys_sound_shutdown();
    }
    // The left channel's level once the frame's requests are committed.
    static double mixed() {
        sys_voice_manager.update();
        EXPECT_TRUE(poll_until([] { return !JobQueue::busy(); }));
        sound_render(SOUND_RATE / 10);
        return sound_rms(sound_render(SOUND_RATE / 10), 0);
    }
};

// The script makes the effect as a game script does: a new SfxRef set to
// the sound's id.
TEST_F(SfxRefMix, TheEffectMixesAtTheLevelOfItsScaledVolume) {
    const int slot = sys_sound_load_sample(sound_fixture("sine_m16.wav").c_str(), 2, 1);
    ASSERT_GE(slot, 0);
    Resource* tone = sound(slot);
    ASSERT_EQ(sfx("loopEffect",
                  {intValue(static_cast<int>(tone->id)), floatValue(0.4f), floatValue(0.5f)})
                  .integer,
              0);
    EXPECT_EQ(world_volume[WORLD_VOLUME_EFFECTS], 0.4f);
    const double played = mixed();
    sfx("stopEffect", {});
    EXPECT_EQ(mixed(), 0.0);

    auto direct = [&](float volume) {
        VoiceParams params;
        params.flags = SYS_VOICE_LOOP;
        params.volume = volume;
        EXPECT_EQ(sys_voice_manager.request(slot, 1, this, params), 0);
        const double level = mixed();
        sys_voice_manager.cancel(1, this);
        mixed();
        return level;
    };
    const double at02 = direct(0.2f);
    const double at05 = direct(0.5f);
    EXPECT_GT(played, 100.0);
    EXPECT_NEAR(played, at02, at02 * 0.02);
    EXPECT_GT(at05, at02 * 1.2);
}

} // namespace
