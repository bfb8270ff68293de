/*
 * Checks how SfxRef turns a sound record into a request in the global voice manager. Each test
 * plays a sound under a key, then searches the manager's requests for that key and the sound's id
 * to see which slot, parameters and position arrived. The manager is reset before and after each
 * test, so requests do not carry over.
 */
#include "platform/SoundVoiceManager.h"
#include "resources/SoundResource.h"
#include "tests/world/WorldBodyTest.h"
#include "world/SfxRef.h"

namespace {

// Sounds whose sample slots are set by hand, played through the real voice
// manager (its device stays untouched until an update).
class SfxRefPlay : public WorldBodyTest {
public:
    void SetUp() override {
        WorldBodyTest::SetUp();
        sys_voice_manager.init();
    }
    void TearDown() override {
        sys_voice_manager.init();
        WorldBodyTest::TearDown();
    }
    // A state of 0 marks an unused request, whose old key and owner must not count as a match. The
    // same key may serve several sounds, so the owner made from the sound's id is compared too.
    static const SoundRequest* find(std::uint32_t key, std::uint32_t id) {
        for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
            const SoundRequest& r = sys_voice_manager.record(i);
            if (r.state != 0 && r.key == key && r.owner == SfxRef::owner(id)) {
                return &r;
            }
        }
        return nullptr;
    }
};

TEST_F(SfxRefPlay, WithoutPositionOrListenerTheVoiceIsAtTheOrigin) {
    Resource* s = sound(3);
    // Pitch comes before volume in the call: 1.5 is the pitch and 0.25 the volume. On success the
    // key itself is returned.
    EXPECT_EQ(SfxRef::play(ref(s), 1.5f, 0.25f, SYS_VOICE_LOOP, nullptr, 9), 9);
    const SoundRequest* r = find(9, s->id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->slot, 3);
    EXPECT_EQ(r->params.flags, SYS_VOICE_LOOP);
    EXPECT_EQ(r->params.volume, 0.25f);
    EXPECT_EQ(r->params.pitch, 1.5f);
    EXPECT_EQ(r->params.pan, 0.0f);
    for (float v : r->params.position) {
        EXPECT_EQ(v, 0.0f);
    }
    SfxRef::stop(ref(s), 9);
    EXPECT_EQ(find(9, s->id), nullptr);
}

TEST_F(SfxRefPlay, AListenerSlotInUseOrAGivenPositionPlacesTheVoice) {
    Resource* s = sound(1);
    Matrix3 identity;
    identity.setIdentity();
    ResourceRef& listener = ref(placedBody({3, 4, 5}, identity));
    world_game.addListener(listener);
    // The listener's position is read only after this refresh, so it must come between adding the
    // listener and playing.
    world_game.refreshListeners();
    ASSERT_EQ(world_game.listenerCount, 1);
    EXPECT_EQ(SfxRef::play(ref(s), 1.0f, 1.0f, 0, nullptr, 2), 2);
    const SoundRequest* r = find(2, s->id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->params.position[0], world_game.listeners[0].position[0]);
    EXPECT_EQ(r->params.position[1], world_game.listeners[0].position[1]);
    EXPECT_EQ(r->params.position[2], world_game.listeners[0].position[2]);
    // Rules out a false pass: if the listener sat at the origin, the comparisons above could not
    // tell it from a voice without a listener.
    EXPECT_NE(r->params.position[0], 0.0f);
    Vector3 at = {1, 0, -1};
    // The listener is still in use here, so this shows that a given position wins over it.
    EXPECT_EQ(SfxRef::play(ref(s), 1.0f, 1.0f, 0, &at, 4), 4);
    r = find(4, s->id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->params.position[0], 1.0f);
    EXPECT_EQ(r->params.position[2], -1.0f);
}

// A failed load leaves its reason (-2, -3) as the slot: that is no slot.
TEST_F(SfxRefPlay, EveryNegativeSlotIsNone) {
    for (int slot : {-1, -2, -3}) {
        Resource* s = sound(slot);
        EXPECT_EQ(SfxRef::play(ref(s), 1.0f, 1.0f, 0, nullptr, 5), -1) << slot;
        EXPECT_EQ(find(5, s->id), nullptr);
        // Stopping a sound that never got a voice is allowed and is tried for each bad slot.
        SfxRef::stop(ref(s), 5);
    }
    ResourceRef empty;
    EXPECT_EQ(SfxRef::play(empty, 1.0f, 1.0f, 0, nullptr, 5), -1);
    // A record that is no sound is refused with -1, just like an empty handle.
    EXPECT_EQ(SfxRef::play(ref(owner), 1.0f, 1.0f, 0, nullptr, 5), -1);
}

} // namespace
