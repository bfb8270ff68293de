// Light posts: made from their crossing's text, the lamp table, the glow's
// place and colour, the timer, and unloads that they refuse.
#include "platform/sys_text.h"
#include "resources/RenderInstanceData.h"
#include "tests/world/types/CityTest.h"
#include "world/RenderRef.h"
#include "world/WorldTraffic.h"
#include "world/types/TrlightType.h"

#include <string>

namespace {

// Builds a post on a crossing that the test can steer: phase and allStop are set straight on the
// recording element, and the post picks them up at its next update.
class Trlight : public CityTest {
public:
    // A post of lamp on a crossing of the recording manager.
    Resource* post(int lamp) {
        // The order matters: the road needs the ground with its recording manager, and making the
        // road adds the crossing, which is why it is the last element of the log.
        cityGround(true);
        crossingRoad = cityObject(CITY_ROAD, "3;7,1", ground);
        crossing = traffic_log.elements.back();
        char text[128];
        // The pose is followed by the crossing's token and the lamp index. The token is how the
        // post finds its crossing, so the crossing must exist before the text is written.
        sys_snprintf(text, 128, "1,2,3,0,0,0,%d,%d", crossing->token(), lamp);
        typeOfEntry(CITY_ROAD);
        ResourceRef type;
        type.setId(res_engine.idInPackage("obstacles\\common.rpk", 148));
        // The type entry has to be loaded before spawn, since its native type makes the post's
        // record.
        type.getResource()->acquire(nullptr, ACQ_SELF, 1.0f, 0.0f, 0.0f);
        made = spawn(type.getResource(), text, crossingRoad);
        light = recordOf<TrlightInstance>(made);
        return made;
    }
    // Reached through the post's own game type, so it works only after post().
    TrlightType* type() {
        return static_cast<TrlightType*>(
            static_cast<GameTypeResource*>(data(made).gameType.getResource())->data.nativeType);
    }
    // The glow's bone height and the glow's colour after an update.
    void update() { type()->update(light, 1.0f); }
    float glowHeight() {
        // The bone's local height is in tenths of a world unit; dividing by 10 makes it comparable
        // with the heights in the lamp table.
        RenderInstanceData* glow = RenderRef::acquireData(light->glow);
        RenderBone* bone = glow->findBoneByName("bone00");
        return bone->local.m[3][1] / 10.0f;
    }
    uint32_t glowColour() {
        return static_cast<uint32_t>(RenderRef::acquireData(light->glow)->colour);
    }

    Resource* crossingRoad = nullptr;
    RecordingElement* crossing = nullptr;
    Resource* made = nullptr;
    TrlightInstance* light = nullptr;
};

TEST_F(Trlight, APostIsAnUpdateableObjectWithItsGlow) {
    post(1);
    EXPECT_EQ(light->crossing.target(), crossing);
    EXPECT_EQ(light->lamp, 1);
    // No lamp is lit at creation; the first update picks one.
    EXPECT_EQ(light->shown, TRLIGHT_NONE);
    EXPECT_NE(made->flags & RIF_UPDATEABLE, 0u);
    EXPECT_EQ(made->flags & RIF_UNREPRODUCABLE, 0u);
    Resource* glow = light->glow.getResource();
    ASSERT_NE(glow, nullptr);
    EXPECT_STREQ(glow->alias, "glow");
    RenderInstanceData* look = RenderRef::acquireData(light->glow);
    EXPECT_EQ(look->renderType.id(), res_engine.idInPackage("particles.rpk", 6));
    RenderBone* bone = look->findBoneByName("bone00");
    ASSERT_NE(bone, nullptr);
    // The glow's bone hangs on the post's physics instance, so its local position is relative to
    // the post and not to the world.
    EXPECT_EQ(bone->attached.id(), light->physics.id());
    EXPECT_NE(light->physics.getResource(), nullptr);
}

TEST_F(Trlight, TheLampTable) {
    struct Row {
        int lamp;
        int phase;
        float allStop;
        int state;
        float height;
        uint32_t colour;
    };
    // Lamp 0 goes in phase 0, lamp 1 in phase 1.
    const Row rows[] = {
        {0, 0, 0.0f, TRLIGHT_GREEN, -0.4f, 0xFF00FF00u},
        {0, 0, 2.0f, TRLIGHT_YELLOW, -0.1f, 0xFFFFFF00u},
        {0, 1, 2.0f, TRLIGHT_RED, 0.2f, 0xFFFF0000u}, // red even during the all-stop
        {1, 0, 0.0f, TRLIGHT_RED, 0.2f, 0xFFFF0000u},
        {1, 1, 0.0f, TRLIGHT_GREEN, -0.4f, 0xFF00FF00u},
    };
    // Each row builds a new ground, crossing and post, so shown starts at none and the update
    // always has a change to carry out.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.lamp << " " << row.phase << " " << row.allStop);
        post(row.lamp);
        crossing->phase = row.phase;
        crossing->allStop = row.allStop;
        update();
        EXPECT_EQ(light->shown, row.state);
        EXPECT_NEAR(glowHeight(), row.height, 1e-5f);
        EXPECT_EQ(glowColour(), row.colour);
    }
}

TEST_F(Trlight, TheTimerUpdatesAndOnlyAChangeMovesTheGlow) {
    post(0);
    ResourceRef self;
    self.bind(made);
    // Event 128 is the timer and must do what a direct update does: lamp 0 in phase 0 turns green.
    world_game.sendEvent(self, nullptr, 128, 0, nullptr);
    EXPECT_EQ(light->shown, TRLIGHT_GREEN);
    // A colour that no lamp uses serves as a marker. The state is still green at the next update,
    // so the marker must survive; had the glow been set again, it would be green.
    RenderRef::setColor(light->glow, 0x12345678u);
    update();
    EXPECT_EQ(glowColour(), 0x12345678u);
    crossing->allStop = 1.0f;
    world_game.sendEvent(self, nullptr, 128, 0, nullptr);
    EXPECT_EQ(light->shown, TRLIGHT_YELLOW);
}

TEST_F(Trlight, ALampIndexOutsideTheCrossingOrAStaleCrossingShowsNothing) {
    // One index is below the range and two are above it. The lamp is compared with the crossing's
    // phases, so without a range check such a post would show red.
    for (int lamp : {3, -1, 1000000}) {
        SCOPED_TRACE(lamp);
        post(lamp);
        update();
        EXPECT_EQ(light->shown, TRLIGHT_NONE);
    }
    // A text whose token names nothing binds no crossing.
    post(0);
    Resource* stray = spawn(data(made).gameType.getResource(), "0,0,0,0,0,0,12345,0", ground);
    auto* strayLight = recordOf<TrlightInstance>(stray);
    EXPECT_EQ(strayLight->crossing.target(), nullptr);
    // The update has to cope with a post whose crossing is null and leave it dark.
    type()->update(strayLight, 1.0f);
    EXPECT_EQ(strayLight->shown, TRLIGHT_NONE);
}

TEST_F(Trlight, OnlyAForcedOrParentUnloadEndsAPost) {
    post(0);
    GameType* native = type();
    // Reasons 0 and 4 are refused: the call returns 0 and the record with its glow stays usable,
    // as the next check relies on.
    EXPECT_EQ(native->destroyInstance(light, 0), 0);
    EXPECT_EQ(native->destroyInstance(light, 4), 0);
    EXPECT_NE(light->glow.getResource(), nullptr);
    Resource* glow = light->glow.getResource();
    ResourceRef watch;
    watch.bind(glow);
    // The forced unload is not refused. It ends the record, so light must not be used from here
    // on.
    made->unload(1);
    world_game.flushQueues();
    EXPECT_EQ(data(made).nativeInstance, nullptr);
}

} // namespace
