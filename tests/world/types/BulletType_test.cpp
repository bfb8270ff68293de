// The bullet type's descriptor, its creation from a BulletSpawn block and its
// getInfo answers.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "platform/Ypr.h"
#include "resources/ResourceEngine.h"
#include "tests/world/types/SpawnTest.h"
#include "world/GameRef.h"
#include "world/types/BulletType.h"
#include "world/world_timers.h"

#include <cmath>
#include <string>

namespace {

// Checks how descriptor text becomes a loaded bullet type and how a bullet is then made from it.
// The tests of the descriptor alone go through fromText, which loads the type at once and reads
// its fields. The others go through fire, which hands a spawn block to the type and looks at the
// bodies, flags and timers that come out. The latest type stays in the fixture so that a test can
// send it events directly.
class BulletTypeTest : public SpawnTest {
public:
    BulletType* fromText(const std::string& text) {
        type = madeType<BulletType>(world_make_bullet_type, textArguments(text));
        type->load();
        return type;
    }
    // A bullet of a type read from text, made from block.
    Resource* fire(const std::string& text, BulletSpawn& block) {
        // No load() here, unlike fromText: spawning has to load the type by itself, or the bullet
        // would have no body to check.
        type = madeType<BulletType>(world_make_bullet_type, textArguments(text));
        return spawnFrom(holderOf(type), block.header);
    }
    // The timers of object: (due, argument) pairs in list order.
    std::vector<std::pair<float, int32_t>> timersOf(Resource* object) const {
        // The list holds the timers of every object, so only those whose handle resolves to this
        // one are kept.
        std::vector<std::pair<float, int32_t>> found;
        for (T_ListNode* node = world_game.timerList.first(); node != nullptr;
             node = node->next()) {
            auto* timer = static_cast<TimerNode*>(node);
            if (timer->ref.getResource() == object) {
                found.emplace_back(timer->due, timer->argument);
            }
        }
        return found;
    }

    BulletType* type = nullptr;
};

TEST_F(BulletTypeTest, ADescriptorWithoutValueLinesLoadsTheDefaults) {
    BulletType* bullet = fromText("body 0 0 0 0 0 0 1 ball 0.1\n");
    EXPECT_EQ(bullet->loaded, 1);
    // Without a "hit" line the hit type still names an entry of system.rpk, while the timeout type
    // has no such fallback and stays 0.
    EXPECT_EQ(bullet->hitType.id(), res_engine.idInPackage("system.rpk", 21));
    EXPECT_EQ(bullet->timeoutType.id(), 0u);
    // For these three, -1 rather than 0 means that no line gave a value.
    EXPECT_EQ(bullet->lifetime, -1.0f);
    EXPECT_EQ(bullet->armingDelay, -1.0f);
    EXPECT_EQ(bullet->guidanceAngle, -1.0f);
    EXPECT_EQ(bullet->steeringFactors[0], 0.0f);
    EXPECT_EQ(bullet->steeringFactors[1], 0.005f);
    EXPECT_EQ(bullet->steeringFactors[2], 0.6f);
    EXPECT_EQ(bullet->sideDamping, 0.0f);
    EXPECT_EQ(bullet->startVelocity.z, 0.0f);
    EXPECT_EQ(bullet->acceleration.x, 0.0f);
    EXPECT_EQ(bullet->torque.y, 0.0f);
    EXPECT_EQ(bullet->damage, 0.0f);
    EXPECT_EQ(bullet->hitCode, 0);
    EXPECT_EQ(bullet->gravity, 1);
    EXPECT_EQ(bullet->lineCollision, 0);
    // One body alone does not make a compound bullet.
    EXPECT_EQ(bullet->compound, 0);
    EXPECT_EQ(bullet->wing.kind, 0);
    EXPECT_EQ(bullet->elements[0].bodyDefinition()->flags & BD_NOGRAVITY, 0u);
}

TEST_F(BulletTypeTest, EachValueKeywordSetsItsField) {
    // The text has no element line at all; the value lines are read without one.
    BulletType* bullet = fromText("start 0 0 -50\nacceleration 0 0 -3\ntorque 1 2 3\n"
                                  "steering 0.5 0.01\ndamage 12.5 3\ntimeout 3 0.2\n"
                                  "guided 0.4\nperpdamp 2\nlinecollision\n"
                                  "wing 5 0.3 0,0.1,-1 0,1,0\ntimeouttype 430\nhit 434\n");
    EXPECT_EQ(bullet->startVelocity.z, -50.0f);
    EXPECT_EQ(bullet->acceleration.z, -3.0f);
    EXPECT_EQ(bullet->torque.y, 2.0f);
    EXPECT_EQ(bullet->steeringFactors[0], 0.5f);
    EXPECT_EQ(bullet->steeringFactors[1], 0.01f);
    EXPECT_EQ(bullet->steeringFactors[2], 0.6f); // not scanned: kept
    EXPECT_EQ(bullet->damage, 12.5f);
    EXPECT_EQ(bullet->hitCode, 3);
    EXPECT_EQ(bullet->lifetime, 3.0f);
    EXPECT_EQ(bullet->armingDelay, 0.2f);
    EXPECT_EQ(bullet->guidanceAngle, 0.4f);
    // Stored with its sign turned: "perpdamp 2" becomes -2. The wing's coefficient below is turned
    // the same way, 0.3 to -0.3.
    EXPECT_EQ(bullet->sideDamping, -2.0f);
    EXPECT_EQ(bullet->lineCollision, 1);
    EXPECT_EQ(bullet->wing.kind, 5);
    EXPECT_EQ(bullet->wing.coefficient, -0.3f);
    // The line gives a single number before its two comma-separated vectors, so the second
    // coefficient stays 0.
    EXPECT_EQ(bullet->wing.coefficient2, 0.0f);
    EXPECT_EQ(bullet->wing.point.y, 0.1f);
    EXPECT_EQ(bullet->wing.axis.y, 1.0f);
    // Ids in a descriptor count from the type's own package: 430 is compared as packageId(430),
    // not as a full id.
    EXPECT_EQ(bullet->timeoutType.id(), packageId(430));
    EXPECT_EQ(bullet->hitType.id(), packageId(434));
}

TEST_F(BulletTypeTest, GravityIsOffOnlyWhenItsValueTruncatesToZero) {
    struct Row {
        const char* line;
        int gravity;
    };
    // 0.9 and -0.5 both truncate to 0 and switch gravity off. 3e9, -3e9 and nan fit no 32-bit int
    // and must still leave it on, as must a line without a value. Only zero or nonzero is compared
    // below, so the 2 of "gravity 2.5" is not checked exactly.
    static const Row rows[] = {
        {"gravity 0.9\n", 0},  {"gravity -0.5\n", 0}, {"gravity 1\n", 1},   {"gravity 3e9\n", 1},
        {"gravity -3e9\n", 1}, {"gravity nan\n", 1},  {"gravity 2.5\n", 2}, {"gravity\n", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        BulletType* bullet = fromText(std::string("body 0 0 0 0 0 0 1 ball 0.1\n"
                                                  "trigger 0 0 1 0 0 0 ball 0.2\n") +
                                      row.line);
        EXPECT_EQ(bullet->gravity != 0, row.gravity != 0);
        // The gravity line comes after both elements in the text, yet it must reach the
        // definitions already read, the trigger's included.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ((bullet->elements[i].bodyDefinition()->flags & BD_NOGRAVITY) != 0,
                      row.gravity == 0);
        }
    }
}

TEST_F(BulletTypeTest, ATriggerTakesShapeWordsOnlyAndTheTinyMass) {
    BulletType* bullet = fromText("trigger 0 0 0 0 0 0 ball 0.5\n"
                                  "trigger 0 0 0 0 0 0 12 1 1 1\n"
                                  "body 0 0 1 0 0 0 1 ball 0.1\n");
    ASSERT_EQ(bullet->elementCount, 2); // the numbered trigger names nothing
    BodyDefinition* trigger = bullet->elements[0].bodyDefinition();
    EXPECT_EQ(bullet->elements[0].kind, TYPEBODY_AREA);
    // The definition keeps the inverse, about 100000, so the mass is worked back before comparing.
    EXPECT_NEAR(1.0f / trigger->inverseMass, 0.00001f, 1e-9f);
    EXPECT_NE(trigger->flags & BD_NOTRIANGLES, 0u);
    // The definition must outlive the bodies made from it, since the type uses it again for the
    // next bullet.
    EXPECT_EQ(trigger->flags & BD_AUTODELETE, 0u);
    // A single body is compound as soon as a trigger stands beside it.
    EXPECT_EQ(bullet->compound, 1);
}

TEST_F(BulletTypeTest, SixteenElementsAreTheMost) {
    std::string text;
    // With the body line this makes 19 elements for 16 places; the surplus must be dropped without
    // writing past the array.
    for (int i = 0; i < 18; ++i) {
        text += "render 0x1e 0 0 0 0 0 0\n";
    }
    BulletType* bullet = fromText(text + "body 0 0 0 0 0 0 1 ball 0.1\n");
    EXPECT_EQ(bullet->elementCount, WORLD_BULLET_ELEMENT_COUNT);
    EXPECT_EQ(bullet->compound, 0);
}

TEST_F(BulletTypeTest, ASimpleBulletFliesFromTheBlocksPose) {
    BulletSpawn block;
    block.position.set(1.0f, 2.0f, 3.0f);
    block.velocity.set(0.0f, 1.0f, 0.0f);
    Ypr quarter;
    quarter.set(1.5707964f, 0.0f, 0.0f); // local -z turns to world -x
    block.rotation.setFromYpr(quarter);
    Resource* shooter = record(UC_IGAME);
    block.shooter.bind(shooter);
    // Set before firing, because a timer's due time is absolute: 4 + 3 = 7 for the lifetime and 4
    // + 0.2 = 4.2 for the arming.
    phys_world->time = 4.0f;
    Resource* made = fire("body 0 0 -1 0 0 0 1 ball 0.1\nstart 0 0 -50\ndamage 12.5 3\n"
                          "timeout 3 0.2\nrender 0x1e 0 0 0 0 0 0\n",
                          block);
    auto* record = recordOf<BulletInstance>(made);
    RigidBody* body = bodyOf(record->physics);
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->flags & RB_TOUCHONLY, 0u);
    EXPECT_EQ(body->flags & RB_NOGRAVITY, 0u);
    // R x (0, 0, -1) + (1, 2, 3).
    EXPECT_NEAR(body->state().position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(body->state().position.z, 3.0f, 1e-5f);
    // The start velocity (0, 0, -50) is turned with the bullet to (-50, 0, 0); the block's (0, 1,
    // 0) is added unturned, giving (-50, 1, 0).
    EXPECT_NEAR(body->state().velocity.x, -50.0f, 1e-3f);
    EXPECT_NEAR(body->state().velocity.y, 1.0f, 1e-5f);
    EXPECT_NEAR(body->state().velocity.z, 0.0f, 1e-3f);
    EXPECT_EQ(data(made).eventMask, WORLD_BULLET_EVENT_MASK);
    auto timers = timersOf(made);
    ASSERT_EQ(timers.size(), 2u);
    // The lifetime stands first although it is due later: the list is not sorted by time.
    EXPECT_FLOAT_EQ(timers[0].first, 7.0f);
    EXPECT_EQ(timers[0].second, WORLD_BULLET_LIFETIME);
    EXPECT_FLOAT_EQ(timers[1].first, 4.2f);
    EXPECT_EQ(timers[1].second, WORLD_BULLET_ARMED);
    EXPECT_NE(record->render.getResource(), nullptr);
    EXPECT_EQ(record->shooter.getResource(), shooter);

    ResourceRef handle;
    handle.bind(made);
    ResourceRef out;
    // The token lets getInfo bind out besides returning the id. It is used for both codes, the
    // second answer replacing the first, and dropped once out is no longer needed.
    int token = sys_token_of(&out, TOKEN_RESOURCE);
    EXPECT_EQ(static_cast<uint32_t>(world_game.getInfo(handle, 24, token)), shooter->id);
    EXPECT_EQ(out.getResource(), shooter);
    EXPECT_EQ(static_cast<uint32_t>(world_game.getInfo(handle, 1, token)), record->physics.id());
    EXPECT_EQ(out.getResource(), record->physics.getResource());
    sys_token_drop(&out);
    EXPECT_EQ(world_game.getInfo(handle, 7, 0), 6);
    EXPECT_EQ(world_game.getInfo(handle, 9, 0), 0); // no acceleration: never driven
    EXPECT_EQ(world_game.getInfo(handle, 8, 0), 0);
    EXPECT_EQ(world_game.getInfo(handle, 2, 0), 0);
}

TEST_F(BulletTypeTest, ACompoundBulletHangsItsBodiesOnARootWithTheLastBodyAsSensor) {
    BulletSpawn block;
    block.position.set(0.0f, 5.0f, 0.0f);
    Resource* made = fire("body 0 0 -1 0 0 0 1 ball 0.1\nbody 0 0 1 0 0 0 1 ball 0.1\n"
                          "trigger 0 1 0 0 0 0 ball 0.3\ntimeout 3 0.2\ngravity 0\n"
                          "acceleration 0 0 -1\n",
                          block);
    auto* record = recordOf<BulletInstance>(made);
    RigidBody* root = bodyOf(record->physics);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->flags & RB_HASATTACHED, 0u);
    EXPECT_NE(root->flags & RB_NOGRAVITY, 0u);
    EXPECT_NE(root->bodyDefinition()->flags & BD_NOGRAVITY, 0u);
    int bodies = 0;
    RigidBody* last = nullptr;
    for (RigidBody* child = root->firstChild; child != nullptr; child = child->nextSibling) {
        ++bodies;
        // The bullet is at y = 5 and only the trigger is offset, to y = 6, so height tells it from
        // the bodies.
        bool volume = child->state().position.y > 5.5f;
        EXPECT_EQ((child->flags & RB_TOUCHONLY) != 0, !volume);
        EXPECT_EQ((child->flags & RB_EFFECT) != 0, !volume);
        if (!volume) {
            EXPECT_EQ(child->owner.getResource(), made);
            // The bodies lie at z = -1 and z = 1; this picks the second one.
            if (child->state().position.z > 0.5f) {
                last = child;
            }
        }
    }
    EXPECT_EQ(bodies, 3);
    // The trigger is the last element in the text, but the sensor is the last "body" line.
    EXPECT_EQ(record->sensor.target(), last);
    ResourceRef handle;
    handle.bind(made);
    // The acceleration line makes this 1; the simple bullet above, without one, answers 0.
    EXPECT_EQ(world_game.getInfo(handle, 9, 0), 1);

    // The arming timer clears the sensor's RB_EFFECT.
    type->handleEvent(record, nullptr, 128, WORLD_BULLET_ARMED);
    EXPECT_EQ(last->flags & RB_EFFECT, 0u);
}

TEST_F(BulletTypeTest, LineCollisionSweepsTheRootsPoint) {
    BulletSpawn block;
    Resource* made = fire("body 0 0 0 0 0 0 1 ball 0.1\nlinecollision\n", block);
    RigidBody* body = bodyOf(recordOf<BulletInstance>(made)->physics);
    ASSERT_NE(body, nullptr);
    // The sweep is added to the touch-only behaviour and does not replace it; the event mask stays
    // the same too.
    EXPECT_NE(body->flags & RB_SWEPTPOINT, 0u);
    EXPECT_NE(body->flags & RB_TOUCHONLY, 0u);
    EXPECT_EQ(data(made).eventMask, WORLD_BULLET_EVENT_MASK);
}

// A package's "params" line or a script's text is no block: the bullet
// starts at the origin with no shooter.
TEST_F(BulletTypeTest, APlainTextMakesABulletFromTheDefaultBlock) {
    type = madeType<BulletType>(world_make_bullet_type,
                                textArguments("body 0 0 0 0 0 0 1 ball 0.1\nstart 0 0 -5\n"));
    // Read as a pose, this text would put the bullet at x = 3; the 0 below shows that it is
    // ignored, while the descriptor's start velocity still applies.
    Resource* made = spawn(holderOf(type), "3,4,5,0,0,0");
    auto* record = recordOf<BulletInstance>(made);
    RigidBody* body = bodyOf(record->physics);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->state().position.x, 0.0f);
    EXPECT_EQ(body->state().velocity.z, -5.0f);
    EXPECT_EQ(record->shooter.id(), 0u);
}

} // namespace
