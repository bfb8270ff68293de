// Placing generic objects: simple and compound bodies, their looks, the
// start of their health and sleep, and moving them.
#include "physics/RigidBody.h"
#include "platform/ArgPack.h"
#include "platform/Matrix4.h"
#include "resources/PhysicsInstanceData.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/ObjectType.h"

#include <string>

namespace {

// Places generic objects from descriptor text held in memory and checks where their bodies and
// looks end up. objectOf() makes a type from the text and spawns one instance at a place given as
// a comma list of position and angles, which is combined with the offsets in the descriptor lines.
// The tests then read the instance record and resolve its references to the rigid body and to the
// bone matrix of the look. The remaining tests cover starting health and sleep, queries, placing
// anew and destruction.
class ObjectCreation : public WorldTypesTest {
public:
    // An object of a type read from text, made from params.
    Resource* objectOf(const std::string& text, const std::string& params) {
        type = madeType<ObjectType>(world_make_object_type, textArguments(text));
        return spawn(holderOf(type), params);
    }
    static RigidBody* bodyOf(ResourceRef& physics) {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
        // The answer is null when no physics data can be acquired, so it has to be checked
        // wherever an object may have no body.
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }

    ObjectType* type = nullptr;
};

TEST_F(ObjectCreation, ASimpleObjectsLookRidesItsBody) {
    Resource* object = objectOf("body 0 0.5 0 0 0 0 10 box 0.5 0.5 0.5\n"
                                "render 0x1e 0 1 0.5 0 0 0\n",
                                "1,2,3,0,0,0");
    auto* record = recordOf<ObjectInstance>(object);
    ASSERT_NE(record, nullptr);
    RigidBody* body = bodyOf(record->physics);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(record->physics.getResource()->parentRecord(), object);
    // With a single body the main body and the physics instance are one and the same. A compound
    // object differs: there the main body is a bone below the root.
    EXPECT_EQ(record->mainBody.getResource(), record->physics.getResource());
    // The height is the object's 2 plus the 0.5 of the body line.
    EXPECT_EQ(body->state().position.y, 2.5f);
    EXPECT_EQ(body->owner.getResource(), object);
    // The text has no "init" line, and without one the body starts asleep.
    EXPECT_NE(body->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(body->flags & RB_TOUCHONLY, 0u);

    ASSERT_EQ(record->render.getResource(), child_named(object, "r_object"));
    ResourceRef attached;
    Matrix4 bone = bone_of(record->render, attached);
    EXPECT_EQ(attached.getResource(), record->physics.getResource());
    // transpose(B) x (e - b) - coreOffset, in render units.
    EXPECT_FLOAT_EQ(bone.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(bone.m[3][1], 5.0f);
    EXPECT_FLOAT_EQ(bone.m[3][2], 5.0f);
    EXPECT_EQ(data(object).eventMask, WORLD_OBJECT_EVENT_MASK);
}

// A yawed body: the look's offset is taken into the body's axes.
TEST_F(ObjectCreation, TheLooksOffsetIsInTheFirstBodysAxes) {
    // Body and look are both turned by a quarter and lie (0, 0, 1) apart, which is 10 render
    // units. The angle is a rounded quarter turn, hence the tolerances below.
    Resource* object = objectOf("body 1 0 0 1.5707963 0 0 10 box 0.5 0.5 0.5\n"
                                "render 0x1e 1 0 1 1.5707963 0 0\n",
                                "");
    auto* record = recordOf<ObjectInstance>(object);
    ResourceRef attached;
    Matrix4 bone = bone_of(record->render, attached);
    // (0, 0, 1) in axes turned by a quarter about y lies along -x (or +x).
    EXPECT_NEAR(std::abs(bone.m[3][0]), 10.0f, 1e-4f);
    EXPECT_NEAR(bone.m[3][2], 0.0f, 1e-4f);
    // Same orientation as the body: no rotation left.
    EXPECT_NEAR(bone.m[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(bone.m[2][2], 1.0f, 1e-5f);
}

TEST_F(ObjectCreation, ALookWithoutBodiesIsPlacedInTheWorldUnattached) {
    Resource* object = objectOf("render 0x1e 0 1 0 0 0 0\n", "4,0,0,0,0,0");
    auto* record = recordOf<ObjectInstance>(object);
    EXPECT_EQ(record->physics.getResource(), nullptr);
    ResourceRef attached;
    Matrix4 bone = bone_of(record->render, attached);
    EXPECT_EQ(attached.getResource(), nullptr);
    // With no body to ride, the object's place counts in full: 4 along x from the parameters and 1
    // along y from the render line, each times 10.
    EXPECT_FLOAT_EQ(bone.m[3][0], 40.0f);
    EXPECT_FLOAT_EQ(bone.m[3][1], 10.0f);
}

TEST_F(ObjectCreation, TwoBodiesHangOnAOneKilogramRootBox) {
    Resource* object = objectOf("body -1 0 0 0 0 0 2 ball 0.5\n"
                                "body 1 0 0 0 0 0 2 ball 0.5\n"
                                "trigger 0 2 0 0 0 0 ball 1\n",
                                "0,5,0,0,0,0");
    auto* record = recordOf<ObjectInstance>(object);
    RigidBody* root = bodyOf(record->physics);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->flags & RB_HASATTACHED, 0u);
    Resource* bone = child_named(object, "obone");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(record->mainBody.getResource(), bone);
    int bodies = 0;
    // The children are told apart by what they are, so the test does not depend on the order in
    // which they were attached.
    for (RigidBody* child = root->firstChild; child != nullptr; child = child->nextSibling) {
        ++bodies;
        EXPECT_EQ(child->owner.getResource(), object);
        EXPECT_NE(child->flags & RB_ATTACHED, 0u);
        // The object stands at height 5, so the two balls are at 5 and the trigger is at 5 + 2 =
        // 7. A limit of 6 separates them.
        bool sensor = child->state().position.y > 6.0f;
        EXPECT_EQ((child->flags & RB_TOUCHONLY) != 0, sensor);
        // The bone belongs to the first body line, the one at x = -1.
        if (child->boundsNode.getResource() == bone) {
            EXPECT_NEAR(child->state().position.x, -1.0f, 1e-5f);
        }
    }
    EXPECT_EQ(bodies, 3);
    // The compound mass of the three bodies: 2 + 2 + 0.001 kg.
    EXPECT_NEAR(1.0f / root->bodyDefinition()->inverseMass, 4.001f, 1e-3f);
}

// Health starts at the second "damage" value; without "damage" a massless
// body starts at 1.0 while init puts bodies to sleep, and at -1 with "init 0".
TEST_F(ObjectCreation, HealthAndSleepStartFromInitAndDamage) {
    struct Row {
        const char* text;
        float health;
        bool asleep;
    };
    // A second "damage" value of 0 means full health, so "50 0" starts at 50 while "50 20" starts
    // at 20. In the last two rows the same massless ball gets 1.0 or -1 depending on "init" alone.
    static const Row rows[] = {
        {"body 0 0 0 0 0 0 1 ball 1\ndamage 50 0\n", 50.0f, true},
        {"body 0 0 0 0 0 0 1 ball 1\ndamage 50 20\n", 20.0f, true},
        {"body 0 0 0 0 0 0 1 ball 1\n", -1.0f, true},
        {"body 0 0 0 0 0 0 1 ball 1\ninit 0\n", -1.0f, false},
        {"body 0 0 0 0 0 0 0 ball 1\n", 1.0f, true},
        {"body 0 0 0 0 0 0 0 ball 1\ninit 0\n", -1.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        type = madeType<ObjectType>(world_make_object_type, textArguments(row.text));
        Resource* holder = holderOf(type);
        Resource* object = spawn(holder, "");
        auto* record = recordOf<ObjectInstance>(object);
        EXPECT_EQ(record->health, row.health);
        EXPECT_EQ((bodyOf(record->physics)->flags & RB_ASLEEP) != 0, row.asleep);
        ResourceRef handle;
        handle.bind(object);
        EXPECT_EQ(world_game.getInfo(handle, 7, 0), 1);
        int32_t percent = world_game.getInfo(handle, 15, 0);
        // The percentage is checked only where health equals the maximum: 50 of 50 is 100.
        if (row.health == 50.0f) {
            EXPECT_EQ(percent, 100);
        }
        object->unload(1);
    }
}

TEST_F(ObjectCreation, GetInfoNamesThePhysicsInstanceAndAPickupsKind) {
    Resource* object = objectOf("body 0 0 0 0 0 0 1 ball 1\npowerup coin 5\n", "");
    auto* record = recordOf<ObjectInstance>(object);
    ResourceRef handle;
    handle.bind(object);
    ResourceRef out;
    // The query takes an integer, so the handle to fill travels as a token. The token is dropped
    // straight after the call, before the handle it names goes out of scope.
    int token = sys_token_of(&out, TOKEN_RESOURCE);
    EXPECT_EQ(static_cast<uint32_t>(world_game.getInfo(handle, 1, token)), record->physics.id());
    sys_token_drop(&out);
    EXPECT_EQ(out.getResource(), record->physics.getResource());
    EXPECT_EQ(static_cast<uint32_t>(world_game.getInfo(handle, 1, 0)), record->physics.id());
    // The "powerup" line turns the answer from 1 into 8.
    EXPECT_EQ(world_game.getInfo(handle, 7, 0), 8);
    EXPECT_EQ(world_game.getInfo(handle, 15, 0), 100); // -1 / -1
    EXPECT_EQ(world_game.getInfo(handle, 2, 0), 0);
}

TEST_F(ObjectCreation, ReCreatePlacesTheObjectAnew) {
    Resource* object = objectOf("body 0 0 0 0 0 0 1 ball 1\n", "");
    auto* record = recordOf<ObjectInstance>(object);
    ArgPack pack;
    pack.build("ffffff", 3.0, 4.0, 5.0, 0.0, 0.0, 0.0);
    type->reCreate(record, &pack);
    RigidBody* body = bodyOf(record->physics);
    // The x is read from one of the body's two states and the z from the other, so both must have
    // been moved.
    EXPECT_EQ(body->state().position.x, 3.0f);
    EXPECT_EQ(body->otherState().position.z, 5.0f);
}

TEST_F(ObjectCreation, DestroyingAnObjectQueuesItsInstances) {
    Resource* object = objectOf("body 0 0 0 0 0 0 1 ball 1\nrender 0x1e 0 0 0 0 0 0\n", "");
    auto* record = recordOf<ObjectInstance>(object);
    ResourceRef physics;
    // A handle of the test's own, since the one in the record cannot be used once the record is
    // destroyed.
    physics.assign(record->physics);
    // Cleared first, so that the resource does not point at a record that is gone.
    data(object).nativeInstance = nullptr;
    int queued = world_game.deleteCount;
    EXPECT_EQ(type->destroyInstance(record, 0), 1);
    // Two are queued, body and look. The record's main body names the same instance as its physics
    // reference and is not counted again.
    EXPECT_EQ(world_game.deleteCount, queued + 2);
    world_game.flushQueues();
    EXPECT_EQ(physics.getResource(), nullptr);
}

} // namespace
