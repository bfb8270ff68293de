// The explosion type: its blast sphere, flash and sound, its push and hit on
// what it touches, and its end.
#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "physics/ContactJoint.h"
#include "platform/SoundVoiceManager.h"
#include "resources/RenderInstanceData.h"
#include "resources/SoundResource.h"
#include "tests/world/types/SpawnTest.h"
#include "world/RenderRef.h"
#include "world/SfxRef.h"
#include "world/types/ExplosionType.h"
#include "world/world_timers.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Hits that the target reports, one string for each. It sits at file scope, so SetUp empties it,
// and the test that fires several touches empties it again before each one.
std::vector<std::string> blast_hits;

// blastAt makes the explosion and fills blast and record, targetBody makes something for it to
// touch, and touchOf delivers the touch and leaves its token for hitText. blastAt has to come
// first, because touchOf reads the blast's body through record. The target records the hits it
// receives, so a test compares blast_hits with hitText and reads the push from the body's force.
class ExplosionTest : public SpawnTest {
public:
    void SetUp() override {
        SpawnTest::SetUp();
        // The voice manager is global, so it is initialised before every test and again in
        // TearDown; sound requests of one test must not be found by the next.
        sys_voice_manager.init();
        blast_hits.clear();
        target = hitRecorder(blast_hits);
    }
    void TearDown() override {
        touch.release();
        sys_voice_manager.init();
        SpawnTest::TearDown();
    }
    Resource* blastAt(const Vector3& position) {
        // An entry that is already loaded is left as it stands. A test can therefore change the
        // type first and spawn the blast from the changed type.
        if (entry(packageId(434))->isLoaded() == 0) {
            typeOfEntry(434);
        }
        EffectSpawn block;
        block.position = position;
        blast = spawnFrom(entry(packageId(434)), block.header, res_engine.root());
        record = recordOf<ExplosionInstance>(blast);
        return blast;
    }
    // A body of mass (0: massless) owned by the target at the origin.
    RigidBody* targetBody(float mass) {
        // A sphere of radius 0.5 at the origin, so a touch at (0, 0.5, 0) lies on its top, in line
        // with its centre.
        BodyDefinition* made =
            phys_world->createDefinition(mass, SHAPE_SPHERE, 0.5f, 0.0f, 0.0f, nullptr);
        // Each reference has its own heap allocation, so it keeps its address when the vector
        // grows for a later body.
        bodies.push_back(std::make_unique<ResourceRef>());
        ResourceRef owner;
        // The target as owner is what brings the hit back to this test: the recorder behind it
        // writes to blast_hits.
        owner.bind(target);
        PhysicsRef::create(*bodies.back(), owner, made, Vector3{0.0f, 0.0f, 0.0f}, nullptr,
                           nullptr);
        return bodyOf(*bodies.back());
    }
    // The blast's touch of other at point (its axes), normal (0, 1, 0) from
    // it toward the blast, at distance d.
    void touchOf(RigidBody* other, const Vector3& point, float d) {
        RigidBody* sphere = bodyOf(record->physics);
        touch.setup(sphere, other, nullptr, nullptr, nullptr, Vector3{0.0f, 0.0f, 0.0f}, point,
                    Vector3{0.0f, 1.0f, 0.0f}, d);
        // The token lives only around the event. The number stays in the member after the drop,
        // because hitText needs it to build the expected text.
        token = sys_token_of(&touch, TOKEN_TOUCH);
        world_game.sendEvent(ref(blast), nullptr, 32, token, nullptr);
        sys_token_drop(&touch);
        touch.release();
    }
    std::string hitText(const char* damage) const {
        char text[64];
        // The damage comes first, then the touch token in hexadecimal, then a fixed 16: a factor
        // of "0.20" and token 0x1f give "0.20,0x1f,16".
        std::snprintf(text, sizeof(text), "%s,0x%x,16", damage, static_cast<unsigned>(token));
        return text;
    }

    Resource* target = nullptr;
    Resource* blast = nullptr;
    ExplosionInstance* record = nullptr;
    ContactJoint touch;
    int token = 0;
    std::vector<std::unique_ptr<ResourceRef>> bodies;
};

TEST_F(ExplosionTest, ABlastIsATouchOnlySphereWithAFlashASoundAndATenthOfASecond) {
    // The sound as loaded, with a sample slot.
    uint32_t sound = res_engine.idInPackage("system.rpk", 9);
    Resource* tone = res_engine.getById(sound, 0);
    ASSERT_NE(tone, nullptr);
    static_cast<SoundResource*>(tone)->data.slot = 4;
    tone->setLoaded(1);
    tone->detail = 1.0f;
    // The clock is set before the spawn because the timer is due a tenth of a second after it: 2.0
    // + 0.1 = 2.1, the value looked for in the timer list.
    phys_world->time = 2.0f;
    blastAt(Vector3{1.0f, 2.0f, 3.0f});
    RigidBody* sphere = bodyOf(record->physics);
    ASSERT_NE(sphere, nullptr);
    EXPECT_STREQ(record->physics.getResource()->alias, "explosion_p");
    EXPECT_NE(sphere->flags & RB_TOUCHONLY, 0u);
    EXPECT_FLOAT_EQ(sphere->state().position.z, 3.0f);
    BodyDefinition* definition = sphere->bodyDefinition();
    // The body and the record must refer to the same definition, not to two equal ones.
    EXPECT_EQ(definition, record->definition.target());
    EXPECT_FLOAT_EQ(definition->inverseMass, 1.0f);
    EXPECT_FLOAT_EQ(definition->collisionShape()->radius, 10.0f);
    // Comparing the masked flags with the whole mask requires both bits; a test for non-zero would
    // pass with one.
    EXPECT_EQ(definition->flags & (BD_NOGRAVITY | BD_NOTRIANGLES), BD_NOGRAVITY | BD_NOTRIANGLES);
    RenderInstanceData* look = RenderRef::acquireData(record->render);
    ASSERT_NE(look, nullptr);
    EXPECT_STREQ(record->render.getResource()->alias, "r_object");
    EXPECT_FLOAT_EQ(look->renderScale, 50.0f);
    // Only the range is checked, from zero to a full turn in radians, so whatever angle the blast
    // picks within it passes.
    EXPECT_GE(look->rotationAngle, 0.0f);
    EXPECT_LE(look->rotationAngle, 6.2832f);
    EXPECT_EQ(data(blast).eventMask, WORLD_EXPLOSION_EVENT_MASK);
    bool timed = false;
    for (T_ListNode* node = world_game.timerList.first(); node != nullptr; node = node->next()) {
        auto* timer = static_cast<TimerNode*>(node);
        // The timer must both name this blast and have the right due time. Other timers may be in
        // the list, so one match anywhere is enough.
        timed |= timer->ref.getResource() == blast && timer->due == 2.1f;
    }
    EXPECT_TRUE(timed);
    bool played = false;
    // The slot the request landed in is not known, so all are searched. Unused ones have state 0
    // and are skipped, since their owner field says nothing.
    for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
        const SoundRequest& r = sys_voice_manager.record(i);
        if (r.state != 0 && r.owner == SfxRef::owner(sound)) {
            played = true;
            EXPECT_FLOAT_EQ(r.params.position[1], 2.0f);
        }
    }
    EXPECT_TRUE(played);
    // Its timer ends it.
    int queued = world_game.deleteCount;
    // The event only queues the deletion. The queue is not flushed here, so the count is compared
    // with the one taken just before.
    world_game.sendEvent(ref(blast), nullptr, 128, 0, nullptr);
    EXPECT_EQ(world_game.deleteCount, queued + 1);
}

TEST_F(ExplosionTest, ATouchPushesByItsDepthAndHitsWithTheDamageFactor) {
    // In the middle row the touch lies 5 deep in a sphere of radius 10, so f = (10 - 5) / 10 =
    // 0.5. The damage is then 0.5 x 0.20 = 0.10 and the push 0.5 x 50 / 0.1 = 250, where 0.1 is
    // the inverse of mass 10.
    struct Row {
        float mass;
        float distance;
        const char* damage;
        float force; // along -y
    };
    static const Row rows[] = {
        {10.0f, 0.0f, "0.20", 500.0f}, // at the rim f = 1: -(1 x 50 / 0.1) x normal
        {10.0f, -5.0f, "0.10", 250.0f},
        {0.0f, 0.0f, "0.20", 0.0f}, // massless: the hit, no push
    };
    blastAt(Vector3{0.0f, 5.0f, 0.0f});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        blast_hits.clear();
        // One blast serves all rows, but each row gets a new body, so the force read below comes
        // from a single touch.
        RigidBody* body = targetBody(row.mass);
        ASSERT_NE(body, nullptr);
        if (row.mass > 0.0f) {
            // The body is put to sleep and its other state marked valid, so that the checks after
            // the touch can show that the push wakes it and clears that mark.
            body->sleep();
        }
        body->otherState().stateFlags |= BS_VALID;
        touchOf(body, Vector3{0.0f, 0.5f, 0.0f}, row.distance);
        ASSERT_EQ(blast_hits.size(), 1u);
        EXPECT_EQ(blast_hits[0], hitText(row.damage));
        EXPECT_NEAR(body->state().force.y, -row.force, 0.01f);
        if (row.mass > 0.0f) {
            EXPECT_EQ(body->flags & RB_ASLEEP, 0u);
            EXPECT_EQ(body->otherState().stateFlags & BS_VALID, 0u);
        }
    }
}

// A body attached to a compound pushes the root at the matching point.
TEST_F(ExplosionTest, AnAttachedBodyPushesItsRootAtTheMatchingPoint) {
    blastAt(Vector3{0.0f, 5.0f, 0.0f});
    RigidBody* root = targetBody(10.0f);
    BodyDefinition* part =
        phys_world->createDefinition(2.0f, SHAPE_SPHERE, 0.2f, 0.0f, 0.0f, nullptr);
    RigidBody* child =
        phys_world->createAttachedBody(root, part, Vector3{2.0f, 0.0f, 0.0f}, nullptr);
    ASSERT_NE(child, nullptr);
    // This body does not come from targetBody, so its owner is bound by hand; the hit is reported
    // to the owner of the touched body, not of the root.
    child->owner.bind(target);
    touchOf(child, Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
    // F = -(50 / 0.5) (0, 1, 0) at (2, 0, 0) of the root: torque (0, 0, -200).
    EXPECT_NEAR(root->state().force.y, -100.0f, 0.01f);
    EXPECT_NEAR(root->state().torque.z, -200.0f, 0.01f);
    // The part itself gets no force; all of the push goes to the root.
    EXPECT_EQ(child->state().force.y, 0.0f);
    EXPECT_EQ(blast_hits.size(), 1u);
}

TEST_F(ExplosionTest, ASilentInvisibleBlastStillPushesAndHits) {
    auto* type = static_cast<ExplosionType*>(typeOfEntry(434));
    // The type is loaded before its look and sound are released. blastAt then finds the entry
    // loaded and spawns from the stripped type.
    type->load();
    type->renderType.release();
    type->sound.release();
    blastAt(Vector3{0.0f, 5.0f, 0.0f});
    EXPECT_EQ(record->render.getResource(), nullptr);
    RigidBody* body = targetBody(10.0f);
    touchOf(body, Vector3{0.0f, 0.5f, 0.0f}, 0.0f);
    EXPECT_EQ(blast_hits.size(), 1u);
    // The size of the push is covered by the rows above; here it is enough that the body is driven
    // clearly downward.
    EXPECT_LT(body->state().force.y, -1.0f);
}

} // namespace
