// A bullet's touches and timers: what counts as a hit, the hit's text and
// object, the arming, and the end of its lifetime.
#include "physics/BodyState.h"
#include "physics/ContactJoint.h"
#include "platform/Matrix4.h"
#include "tests/world/types/SpawnTest.h"
#include "world/GameRef.h"
#include "world/RenderRef.h"
#include "world/types/BulletType.h"
#include "world/types/EffectTypes.h"
#include "world/world_timers.h"

#include <string>
#include <vector>

namespace {

// The texts of the hit events the target saw.
std::vector<std::string> target_hits;

class BulletEvents : public SpawnTest {
public:
    void SetUp() override {
        SpawnTest::SetUp();
        target_hits.clear();
        target = hitRecorder(target_hits);
        ResourceRef owner;
        owner.bind(target);
        PhysicsRef::create(targetPhysics, owner, definition, Vector3{0.0f, 0.0f, 0.0f}, nullptr,
                           nullptr);
        targetBody = bodyOf(targetPhysics);
    }
    void TearDown() override {
        touch.release();
        targetPhysics.release();
        SpawnTest::TearDown();
    }
    // A bullet of the descriptor text at (0, 0, 2) under the root.
    Resource* fire(const std::string& text) {
        type = madeType<BulletType>(world_make_bullet_type, textArguments(text));
        BulletSpawn block;
        block.position.set(0.0f, 0.0f, 2.0f);
        return spawnFrom(holderOf(type), block.header, res_engine.root());
    }
    // The bullet's touch of the target: first the bullet's body, the normal
    // (0, 0, 1) from the target to it; both next states moving at the
    // velocities given. Delivered as physics delivers it.
    void touchWith(Resource* bullet, RigidBody* first, const Vector3& bulletVelocity,
                   const Vector3& targetVelocity) {
        first->otherState().velocity = bulletVelocity;
        targetBody->otherState().velocity = targetVelocity;
        touch.setup(first, targetBody, nullptr, nullptr, nullptr, Vector3{0.0f, 0.0f, 0.0f},
                    Vector3{0.0f, 0.0f, 0.5f}, Vector3{0.0f, 0.0f, 1.0f}, 0.0f);
        token = sys_token_of(&touch, TOKEN_TOUCH);
        world_game.sendEvent(ref(bullet), nullptr, 32, token, nullptr);
        sys_token_drop(&touch);
    }
    int timersOf(Resource* object, int32_t argument) const {
        int count = 0;
        for (T_ListNode* node = world_game.timerList.first(); node != nullptr;
             node = node->next()) {
            auto* timer = static_cast<TimerNode*>(node);
            count += timer->ref.getResource() == object && timer->argument == argument ? 1 : 0;
        }
        return count;
    }

    BulletType* type = nullptr;
    Resource* target = nullptr;
    ResourceRef targetPhysics;
    RigidBody* targetBody = nullptr;
    ContactJoint touch;
    int token = 0;
};

TEST_F(BulletEvents, AnApproachingTouchHitsAndASeparatingOneDoesNot) {
    struct Row {
        Vector3 bullet;
        Vector3 target;
        bool hit;
    };
    static const Row rows[] = {
        {{0.0f, 0.0f, -50.0f}, {0.0f, 0.0f, 0.0f}, true},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true},
        {{0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -2.0f}, false},
        {{5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true}, // along the surface
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hit ? "hit" : "apart");
        target_hits.clear();
        Resource* bullet = fire("body 0 0 0 0 0 0 1 ball 0.1\ndamage 12.5 3\n");
        auto* record = recordOf<BulletInstance>(bullet);
        int queued = world_game.deleteCount;
        touchWith(bullet, bodyOf(record->physics), row.bullet, row.target);
        ASSERT_EQ(target_hits.size(), row.hit ? 1u : 0u);
        EXPECT_EQ(world_game.deleteCount, queued + (row.hit ? 1 : 0));
        EXPECT_EQ(data(bullet).eventMask, row.hit ? 0x80u : WORLD_BULLET_EVENT_MASK);
        EXPECT_EQ(record->hitPending, row.hit ? 1 : 0);
        EXPECT_EQ(timersOf(bullet, WORLD_BULLET_HIT), row.hit ? 1 : 0);
        if (row.hit) {
            char expected[64];
            std::snprintf(expected, sizeof(expected), "12.50,0x%x,3", static_cast<unsigned>(token));
            EXPECT_EQ(target_hits[0], expected);
        }
        world_game.flushQueues();
    }
}

// The sensor of a compound bullet hits whatever the bodies' motion.
TEST_F(BulletEvents, ATouchOfTheSensorSkipsTheApproachTest) {
    Resource* bullet = fire("body 0 0 0 0 0 0 1 ball 0.1\nbody 0 0 -1 0 0 0 1 ball 0.1\n");
    auto* record = recordOf<BulletInstance>(bullet);
    auto* sensor = record->sensor.get<RigidBody>();
    ASSERT_NE(sensor, nullptr);
    touchWith(bullet, sensor, Vector3{0.0f, 0.0f, 3.0f}, Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(target_hits.size(), 1u);
    EXPECT_EQ(target_hits[0].substr(0, 5), "0.00,");
}

// The hit object is made by the timer after the step, under the bullet's
// parent, from the target's next state at the contact point; nothing of the
// block outlives the call.
TEST_F(BulletEvents, TheHitObjectComesWithTheTimerUnderTheBulletsParent) {
    Resource* bullet = fire("body 0 0 0 0 0 0 1 ball 0.1\nhit 430\n");
    auto* record = recordOf<BulletInstance>(bullet);
    targetBody->otherState().position.set(1.0f, 2.0f, 3.0f);
    int tokens = sys_token_count();
    touchWith(bullet, bodyOf(record->physics), Vector3{0.0f, 0.0f, -9.0f},
              Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(child_named(res_engine.root(), "hitpoint"), nullptr);
    EXPECT_FLOAT_EQ(record->hit.position.z, 3.5f);
    world_game.runTimers();
    Resource* made = child_named(res_engine.root(), "hitpoint");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(data(made).gameType.id(), packageId(430));
    EXPECT_EQ(record->hitPending, 2);
    EXPECT_EQ(sys_token_count(), tokens);
    // A second firing of the hit timer makes nothing more.
    type->handleEvent(record, nullptr, 128, WORLD_BULLET_HIT);
    EXPECT_EQ(children_named(res_engine.root(), "hitpoint"), 1);
    made->unload(1);
    world_game.flushQueues();
}

TEST_F(BulletEvents, TheLifetimeMakesTheTimeoutObjectOrJustEndsTheBullet) {
    for (bool timeoutType : {false, true}) {
        SCOPED_TRACE(timeoutType ? "with a timeout type" : "without");
        std::string text = "body 0 0 0 0 0 0 1 ball 0.1\ntimeout 3 0.2\nstart 0 0 -4\n";
        Resource* bullet = fire(timeoutType ? text + "timeouttype 430\n" : text);
        ResourceRef handle;
        handle.bind(bullet);
        type->handleEvent(recordOf<BulletInstance>(bullet), nullptr, 128, WORLD_BULLET_LIFETIME);
        Resource* made = child_named(res_engine.root(), "timeout");
        EXPECT_EQ(made != nullptr, timeoutType);
        world_game.flushQueues();
        EXPECT_EQ(handle.getResource(), nullptr);
        if (made != nullptr) {
            // A splash at the bullet's place (render units).
            EXPECT_EQ(data(made).gameType.id(), packageId(430));
            auto* splash = recordOf<SplashInstance>(made);
            Matrix4 bone = {};
            RenderRef::getBoneMatrix(splash->render, RenderRef::getBoneId(splash->render, "bone00"),
                                     nullptr, &bone);
            EXPECT_FLOAT_EQ(bone.m[3][2], 20.0f);
            made->unload(1);
        }
    }
}

} // namespace
