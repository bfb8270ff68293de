// Pedestrians: the "anim" keyword, their creation, walking by reCreate,
// refused unloads and their events.
#include "platform/ArgPack.h"
#include "platform/sys_token.h"
#include "resources/RenderInstanceData.h"
#include "tests/world/types/CityTest.h"
#include "world/RenderRef.h"
#include "world/WorldTraffic.h"
#include "world/types/PedType.h"
#include "world/types/world_animation.h"

#include <string>

namespace {

// Fixture for one pedestrian at a time: ped() creates the object under the city ground and stores
// both it and its native record, and the other helpers work on that stored pair. Call ped() before
// walk() or walkBy(), because both use record without a null check. A second ped() call replaces
// the pair, so keep the returned pointer if the first object is still needed.
class Ped : public CityTest {
public:
    Resource* ped(const std::string& params = "1,2,3,0,0,0") {
        made = cityObject(CITY_PED, params, ground);
        record = recordOf<PedInstance>(made);
        return made;
    }
    PedType* type() { return static_cast<PedType*>(typeOfEntry(CITY_PED)); }
    RenderAnimation* walk() {
        return world_animation_entry(RenderRef::acquireData(record->render), record->walk);
    }
    // Goes straight to the type's reCreate, with no message in between. The last float, d, is the
    // distance walked, passed separately from the position.
    void walkBy(float x, float y, float z, float yaw, float d) {
        ArgPack pack;
        pack.build("fffffff", x, y, z, yaw, 0.0, 0.0, d);
        type()->reCreate(record, &pack);
    }

    Resource* made = nullptr;
    PedInstance* record = nullptr;
};

TEST_F(Ped, TheAnimKeywordNamesTheWalkClipAndSpeed) {
    struct Row {
        const char* descriptor;
        uint32_t clip;
        float speed;
    };
    // The second row has no anim line and shows the defaults, clip 23 at speed 1. A bare anim
    // still counts as given: its missing clip number reads as 0, while the speed stays at 1.
    const Row rows[] = {
        {"anim 7 0.5\neof\n", 7, 0.5f},
        {"body 0 0 0 0 0 0 1 ball 1\neof\n", 23, 1.0f},
        {"anim\neof\n", 0, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor);
        auto* made = madeType<PedType>(world_make_ped_type, textArguments(row.descriptor));
        made->load();
        EXPECT_EQ(made->walkClip.id(), res_engine.idInPackage("humans.rpk", row.clip));
        EXPECT_EQ(made->walkSpeed, row.speed);
        EXPECT_EQ(made->pickupSound.id(), 0u);
        made->unload();
        EXPECT_EQ(made->walkClip.id(), 0u);
    }
    // The object keywords a ped does not take are skipped.
    auto* other = madeType<PedType>(world_make_ped_type,
                                    textArguments("powerup coin 5\nbody 0 0 0 0 0 0 1 ball 1\n"
                                                  "render 0x1e 0 0 0 0 0 0\neof\n"));
    other->load();
    // The powerup line sets no pickup, yet the lines after it are still read: the body and the
    // render make the two elements.
    EXPECT_EQ(other->pickup, 0);
    EXPECT_EQ(other->elementCount, 2);
}

TEST_F(Ped, CreationAddsTheWalkAtSpeedZeroAndClearsUnreproducable) {
    ped();
    ASSERT_NE(record->physics.getResource(), nullptr);
    RenderAnimation* entry = walk();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animation.id(), res_engine.idInPackage("humans.rpk", 7));
    // At speed 0 the clip does not play by itself; its time comes from the distance walked, as the
    // next test shows.
    EXPECT_EQ(entry->speed, 0.0f);
    EXPECT_EQ(entry->weight, 1.0f);
    EXPECT_EQ(entry->time, 0.0f);
    EXPECT_EQ(record->walked, 0.0f);
    EXPECT_EQ(made->flags & RIF_UNREPRODUCABLE, 0u);
    // The look rides the main body in the first body's axes: the body
    // element sits 1 m up, the look at the element origin.
    RenderBone* bone = RenderRef::acquireData(record->render)->findBoneByName("bone00");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->attached.id(), record->mainBody.id());
    // The look is 1 m below the body, and the bone's matrix holds that as -10, so its translation
    // counts ten units to the metre.
    EXPECT_NEAR(bone->local.m[3][1], -10.0f, 1e-4f);
    EXPECT_EQ(ask(made, 7), 1);
    EXPECT_EQ(ask(made, 15), 100); // health -1 of -1
}

TEST_F(Ped, WalkingDrivesTheClipByDistanceAndLiftsTheBody) {
    ped();
    walkBy(5.0f, 1.0f, -2.0f, 0.0f, 1.0f);
    // The position moves 1 m from the first call but d is 2, so the expected total of 1 + 2 = 3
    // shows that the passed distance is summed, not the change of position.
    walkBy(6.0f, 1.0f, -2.0f, 0.0f, 2.0f);
    EXPECT_EQ(record->walked, 3.0f);
    EXPECT_FLOAT_EQ(walk()->time, 1.5f); // 3 m at 0.5 s a metre
    RigidBody* body = bodyOf(record->physics);
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->state().position.x, 6.0f);
    // The y passed was 1, and the body ends 2 m above it; x and z arrive unchanged.
    EXPECT_FLOAT_EQ(body->state().position.y, 3.0f);
    EXPECT_FLOAT_EQ(body->state().position.z, -2.0f);
}

TEST_F(Ped, OnlyAForcedOrParentUnloadEndsAPedAndHitsDoNothing) {
    ped();
    // A return of 0 means the ped refused and its record is still usable, which the events below
    // depend on. Only the call with 1 at the end is accepted.
    EXPECT_EQ(type()->destroyInstance(record, 0), 0);
    EXPECT_EQ(type()->destroyInstance(record, 4), 0);
    ResourceRef self;
    self.bind(made);
    world_game.sendTextEvent(self, nullptr, 4, "100,0", nullptr);
    world_game.sendEvent(self, nullptr, 32, 0, nullptr);
    world_game.sendEvent(self, nullptr, 128, 3, nullptr);
    EXPECT_EQ(world_game.deleteCount, 0);
    EXPECT_EQ(world_game.timerCount, 0);
    EXPECT_EQ(type()->destroyInstance(record, 1), 1);
    // The record was destroyed through the type directly, so the object still points at it.
    // Clearing the pointer keeps the later teardown from using a dead record.
    data(made).nativeInstance = nullptr;
}

// A pedestrian record as the manager keeps it: counts its hits.
class CountedPedestrian : public WorldPedestrian {
public:
    // The token was made from the WorldPedestrian pointer, so the same cast is used to drop it.
    // After the drop, a lookup of the token finds nothing.
    ~CountedPedestrian() override { sys_token_drop(static_cast<WorldPedestrian*>(this)); }
    void markHit() override { ++hits; }
    int hits = 0;
};

TEST_F(Ped, ACollisionMarksTheLinkedPedestrianOnlyWhileItLives) {
    ped();
    EXPECT_EQ(record->pedestrian, 0);
    ResourceRef self;
    self.bind(made);
    world_game.sendEvent(self, nullptr, 1, 0, nullptr); // no link: nothing to mark
    auto* walker = new CountedPedestrian;
    // The ped holds a token rather than a pointer, so the walker can be deleted without telling
    // the ped.
    record->pedestrian = sys_token_of(static_cast<WorldPedestrian*>(walker), TOKEN_PEDESTRIAN);
    world_game.sendEvent(self, nullptr, 4, 0, nullptr); // a hit is no collision
    EXPECT_EQ(walker->hits, 0);
    world_game.sendEvent(self, nullptr, 1, 0, nullptr);
    EXPECT_EQ(walker->hits, 1);
    // The record gone, its token no longer names anything.
    delete walker;
    // record->pedestrian still holds the old token here. The collision has to look it up, find
    // nothing and leave the ped in place.
    world_game.sendEvent(self, nullptr, 1, 0, nullptr);
    EXPECT_EQ(world_game.deleteCount, 0);
}

} // namespace
