// The ground: gravity and friction from the settings, its body, surfaces
// and look, its getInfo answers, the splash ring, and the traffic it runs.
#include "physics/ContactJoint.h"
#include "physics/RigidBody.h"
#include "platform/Matrix4.h"
#include "platform/sys_text.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RefNode.h"
#include "tests/fixtures/surface_file_writer.h"
#include "tests/world/RecordingTraffic.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/GroundType.h"

#include <fstream>
#include <string>

namespace {

// Counts by walking the links, so an empty list gives 0 and two nodes holding the same id count as
// two.
int nodes(const T_List& list) {
    int count = 0;
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        ++count;
    }
    return count;
}

// groundOf spawns a ground from its parameter text and points ground and instance at it; the other
// helpers work on that latest one, so it must be called before them. A test may call it several
// times, and each call moves both pointers on to the new ground.
class Ground : public WorldTypesTest {
public:
    void TearDown() override {
        // The fixture owns the contacts put in this list. Each is released before it is deleted,
        // and all of that happens before the base class tears down.
        for (ContactJoint* contact : contacts) {
            contact->release();
            delete contact;
        }
        contacts.clear();
        WorldTypesTest::TearDown();
    }

    // A ground object of "types.rpk" made from params, with an id of that
    // package.
    Resource* groundOf(const std::string& params, uint32_t flags = 0) {
        typeOfEntry(22);
        // The counter gives each ground of a test its own id: 0x200, then 0x201 and so on within
        // the package.
        ground = spawn(entry(packageId(22)), params, nullptr, packageId(0x200 + made++), flags);
        instance = recordOf<GroundInstance>(ground);
        return ground;
    }
    RigidBody* body() {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(instance->physics);
        // Null when the instance has no body data. shape() follows the result without a check, so
        // it may be used only on a ground that has its body.
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }
    CollisionShape* shape() { return body()->bodyDefinition()->collisionShape(); }
    // For codes that hand back more than a number, argument is the token of a variable that
    // getInfo fills.
    int32_t ask(int code, int32_t argument = 0) {
        ResourceRef handle;
        handle.bind(ground);
        return world_game.getInfo(handle, code, argument);
    }
    void sendText(const std::string& text) {
        ResourceRef target;
        target.bind(ground);
        // Commands such as obs_add reach the ground as text with event code 16.
        world_game.sendTextEvent(target, nullptr, 16, text.c_str(), nullptr);
    }
    static void writeFile(const char* name, const std::string& bytes) {
        // Binary mode keeps the bytes exactly as given. The stream closes when the function
        // returns, so the file is complete before a ground reads it.
        std::ofstream out(name, std::ios::binary);
        out << bytes;
    }

    Resource* ground = nullptr;
    GroundInstance* instance = nullptr;
    std::vector<ContactJoint*> contacts;
    int made = 0;
};

TEST_F(Ground, GravityAndFrictionComeFromTheSettings) {
    // A gravity of zero or more is applied downward, so 9.81 becomes -9.81, while a negative one
    // leaves the world's -5 alone. Without settings gravity becomes 0. A friction of zero or less,
    // or none at all, falls back to 1.
    struct Row {
        bool config;
        float gravity;
        float friction;
        float worldGravity; // y afterwards, from a world gravity of -5
        float groundFriction;
    };
    static const Row rows[] = {
        {true, 9.81f, 0.5f, -9.81f, 0.5f},
        {true, -3.0f, 0.0f, -5.0f, 1.0f},
        {true, 0.0f, -2.0f, 0.0f, 1.0f},
        {false, 0.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.config << " " << row.gravity);
        // Dropped in every row, so that the row without settings does not see those of the row
        // before it.
        world_game.config.release();
        if (row.config) {
            settings(row.gravity, row.friction);
        }
        // The 1 in x is a marker: setting gravity clears it, so it survives only where the world's
        // own gravity was kept. That is how the y value of -5 is known to be untouched and not
        // written anew.
        phys_world->gravity.set(1.0f, -5.0f, 1.0f);
        groundOf("0x1e,0,0,0,0,0,0,,");
        EXPECT_EQ(phys_world->gravity.y, row.worldGravity);
        EXPECT_EQ(phys_world->gravity.x, row.worldGravity == -5.0f ? 1.0f : 0.0f);
        EXPECT_EQ(shape()->friction, row.groundFriction);
    }
}

TEST_F(Ground, TheGroundBodyIsAMasslessStillBodyOwnedByTheGround) {
    settings(9.81f, 0.8f);
    // Position (1, 2, 3) and angles of 0.5 are both given, but only the position is expected in
    // the body. The flag makes this ground the root of its world tree, which is checked further
    // down.
    groundOf("0x1e,1,2,3,0.5,0.5,0.5,,", RIF_WORLDTREEROOT);
    RigidBody* groundBody = body();
    ASSERT_NE(groundBody, nullptr);
    Resource* physics = instance->physics.getResource();
    EXPECT_STREQ(physics->alias, "groundbody");
    EXPECT_EQ(physics->parentRecord(), ground);
    EXPECT_EQ(groundBody->flags & RB_DYNAMIC, 0u);
    EXPECT_EQ(groundBody->state().position.z, 3.0f);
    EXPECT_EQ(groundBody->state().rotation.m[0][0], 1.0f); // angles unused
    BodyDefinition* definition = groundBody->bodyDefinition();
    EXPECT_NE(definition->flags & BD_MASSLESS, 0u);
    EXPECT_EQ(definition->inverseMass, 0.0f);
    // Restitution and drag are fixed values; of these three only the friction follows the
    // settings.
    EXPECT_EQ(shape()->restitution, 0.2f);
    EXPECT_EQ(shape()->friction, 0.8f);
    EXPECT_EQ(shape()->surfaceDrag, 0.1f);
    // The ground is its own owner.
    EXPECT_EQ(data(ground).owner.getResource(), ground);
    EXPECT_EQ(ground->getWorldTreeRootRef()->getResource(), ground);
    EXPECT_EQ(data(ground).eventMask, WORLD_GROUND_EVENT_MASK);
    EXPECT_EQ(instance->render.getResource(), child_named(ground, "r_ground"));
    // The first parameter, 0x1e, is the low part of the id and is completed with the package.
    EXPECT_EQ(instance->renderType.id(), packageId(0x1e));
}

TEST_F(Ground, TheSurfaceFileGivesEachSurfaceItsFriction) {
    settings(9.81f, 0.5f);
    // Three files with the same names: one complete, one written with 4 in place of 16, and one
    // whose count field says 0 although names follow.
    SurfaceFileWriter({"asphalt", "TELEK", "grass"}, 16).save("city.srf");
    SurfaceFileWriter({"asphalt", "TELEK", "grass"}, 4).save("short.srf");
    SurfaceFileWriter({"asphalt", "TELEK", "grass"}, 16).countField(0).save("empty.srf");
    groundOf("0x1e,0,0,0,0,0,0,city.srf,");
    ASSERT_EQ(shape()->materialCount, 3);
    ASSERT_EQ(instance->surfaceCount, 3);
    const CollisionShape* materials = shape()->materials;
    EXPECT_EQ(materials[0].friction, 0.5f);
    EXPECT_EQ(materials[0].surfaceDrag, 0.05f);
    // The second surface stands apart, with friction 0.3 and a slightly negative drag, where its
    // neighbours take the 0.5 of the settings.
    EXPECT_FLOAT_EQ(materials[1].friction, 0.3f);
    EXPECT_EQ(materials[1].surfaceDrag, -4.0e-9f);
    EXPECT_EQ(materials[2].friction, 0.5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(materials[i].restitution, 0.2f);
        // Every surface gets the same hit sound and impact effect, whatever its name.
        EXPECT_EQ(instance->surfaces[i].hitSound.id(), res_engine.idInPackage("system.rpk", 9));
        EXPECT_EQ(instance->surfaces[i].impactEffect.id(), res_engine.idInPackage("system.rpk", 3));
    }

    groundOf("0x1e,0,0,0,0,0,0,short.srf,");
    ASSERT_EQ(shape()->materialCount, 3);
    // All three materials still exist with this file, but the second now has the ordinary 0.5 and
    // not 0.3.
    EXPECT_EQ(shape()->materials[1].friction, 0.5f);

    // A name of any length is read into its own room.
    std::string longName = "0x1e,0,0,0,0,0,0," + std::string(2000, 's') + ",";
    // A count of zero, a missing file, no name and a very long name all end alike: no separate
    // materials on the shape, yet one surface in the instance, so that surfaces[0] can be used for
    // the sounds and effects of a hit.
    for (const std::string& params :
         {std::string("0x1e,0,0,0,0,0,0,empty.srf,"), std::string("0x1e,0,0,0,0,0,0,missing.srf,"),
          std::string("0x1e,0,0,0,0,0,0,,"), longName}) {
        // The cut keeps the failure message readable for the name of 2000 letters.
        SCOPED_TRACE(params.substr(0, 40));
        groundOf(params);
        EXPECT_EQ(shape()->materialCount, 0);
        ASSERT_EQ(instance->surfaceCount, 1);
        EXPECT_EQ(instance->surfaces[0].hitSound.id(), res_engine.idInPackage("system.rpk", 9));
    }
}

TEST_F(Ground, GetInfoNamesTheBodyTheLookAndTheOrigin) {
    groundOf("0x1e,7,7,7,0,0,0,,");
    ResourceRef out;
    // getInfo answers twice: it returns the id and also fills the reference behind the token. Both
    // are compared, and the token is dropped once the last question that uses it is done.
    int token = sys_token_of(&out, TOKEN_RESOURCE);
    EXPECT_EQ(static_cast<uint32_t>(ask(1, token)), instance->physics.id());
    EXPECT_EQ(out.getResource(), instance->physics.getResource());
    EXPECT_EQ(static_cast<uint32_t>(ask(23, token)), instance->render.id());
    EXPECT_EQ(out.getResource(), instance->render.getResource());
    sys_token_drop(&out);
    // Starts at 5 so that the zeros below must have been written. The answer is the origin
    // although this ground was placed at (7, 7, 7).
    Vector3 where = {5, 5, 5};
    int vector = sys_token_of(&where, TOKEN_VECTOR);
    EXPECT_EQ(ask(2, vector), 1);
    sys_token_drop(&where);
    EXPECT_EQ(where.x, 0.0f);
    EXPECT_EQ(where.y, 0.0f);
    EXPECT_EQ(where.z, 0.0f);
    // This ground has no road network; codes 28, 57 and 61 give other answers when there is one.
    for (int code : {3, 7, 22, 28, 57, 61, 62}) {
        EXPECT_EQ(ask(code), 0) << code;
    }
}

TEST_F(Ground, TheHundredFirstHitTakesTheOldestSplashsSlot) {
    groundOf("0x1e,0,0,0,0,0,0,,");
    Matrix3 identity;
    identity.setIdentity();
    RigidBody* ball = nullptr;
    ResourceRef& stranger = ref(placedBody({0, 1, 0}, identity, &ball));
    (void)stranger;
    // With the normal (0, 1, 0) the downward part of the velocity drops out and (3, 0, 0) remains,
    // so the ball slides along x.
    ball->state().velocity.set(3.0f, -1.0f, 0.0f);
    auto* contact = new ContactJoint;
    Vector3 none = {};
    contact->setup(ball, body(), nullptr, nullptr, nullptr, none, Vector3{2, 0, 0},
                   Vector3{0, 1, 0}, 0.0f);
    contacts.push_back(contact);
    char text[64];
    // The same text serves for every hit, so the token has to stay valid until the last one is
    // sent.
    sys_snprintf(text, 64, "1.00,0x%x,0", sys_token_of(contact, TOKEN_CONTACT));
    ResourceRef target;
    target.bind(ground);
    ResourceRef first;
    for (int hit = 0; hit < WORLD_GROUND_SPLASH_COUNT; ++hit) {
        world_game.sendTextEvent(target, nullptr, 4, text, nullptr);
        if (hit == 0) {
            // Kept after the first hit, because slot 0 is given to another splash once the ring
            // has gone round.
            first.assign(instance->splashes[0]);
        }
    }
    // After exactly as many hits as there are slots the position is back at 0, with no splash
    // removed so far.
    EXPECT_EQ(instance->ringPosition, 0);
    EXPECT_EQ(children_named(ground, "r_splash"), WORLD_GROUND_SPLASH_COUNT);
    ASSERT_NE(first.getResource(), nullptr);
    // The splash lies on the surface along the way the ball slid.
    ResourceRef attached;
    Matrix4 bone = {};
    RenderRef::getBoneMatrix(first, RenderRef::getBoneId(first, "bone00"), &attached, &bone);
    EXPECT_EQ(attached.getResource(), instance->physics.getResource());
    // Render units are ten to the metre: the contact at x = 2 becomes 20, and the lift of 0.05
    // becomes 0.5.
    EXPECT_NEAR(bone.m[3][0], 20.0f, 1e-4f);
    EXPECT_NEAR(bone.m[3][1], 0.5f, 1e-4f); // 0.05 along d = (0, 1, 0)

    int queued = world_game.deleteCount;
    world_game.sendTextEvent(target, nullptr, 4, text, nullptr);
    // One hit more reuses slot 0 and queues its old splash for deletion. That splash still exists
    // until flushQueues runs, which is why first is checked for null only after the flush.
    EXPECT_EQ(world_game.deleteCount, queued + 1);
    EXPECT_EQ(instance->ringPosition, 1);
    EXPECT_NE(instance->splashes[0].getResource(), first.getResource());
    world_game.flushQueues();
    EXPECT_EQ(first.getResource(), nullptr);
}

TEST_F(Ground, ARoadNetworkStartsTrafficAndPedestrians) {
    // While this object is in scope, traffic calls are noted in traffic_log. It is made before the
    // ground, because loading the ground already makes such calls.
    RecordingTrafficBindings bindings;
    writeFile("city.net", "ROADS");
    phys_world->time = 4.0f;
    groundOf("0x1e,0,0,0,0,0,0,,city.net");
    EXPECT_EQ(traffic_log.calls, (std::vector<std::string>{"loadNetwork", "setup", "pedestrians"}));
    EXPECT_EQ(std::string(traffic_log.network.begin(), traffic_log.network.end()), "ROADS");
    // Three calls are logged but only two times, both equal to the world time set before the
    // spawn.
    EXPECT_EQ(traffic_log.times, (std::vector<float>{4.0f, 4.0f}));
    EXPECT_EQ(ask(28), 1);
    EXPECT_EQ(sys_token_get(ask(57), TOKEN_TRAFFIC), instance->traffic);
    EXPECT_EQ(sys_token_get(ask(61), TOKEN_PEDESTRIANS), instance->pedestrians);
    // Taken while the traffic still exists. After the unload the same number must lead to nothing,
    // which shows that the token was dropped along with the object.
    int trafficToken = ask(57);

    ground->unload(1);
    EXPECT_EQ(traffic_log.trafficDeleted, 1);
    EXPECT_EQ(traffic_log.pedestriansDeleted, 1);
    EXPECT_EQ(sys_token_get(trafficToken, TOKEN_TRAFFIC), nullptr);

    // The log is shared by all grounds, so it is emptied before each new case.
    traffic_log = TrafficLog{};
    groundOf("0x1e,0,0,0,0,0,0,,missing.net");
    // A network that cannot be read starts no traffic, but pedestrians still run. Code 61
    // therefore answers while 28 and 57 give 0. Only an empty name, as in the last case, leaves
    // out both.
    EXPECT_EQ(traffic_log.calls, (std::vector<std::string>{"pedestrians"}));
    EXPECT_EQ(ask(28), 0);
    EXPECT_EQ(ask(57), 0);
    EXPECT_NE(ask(61), 0);

    traffic_log = TrafficLog{};
    groundOf("0x1e,0,0,0,0,0,0,,");
    EXPECT_TRUE(traffic_log.calls.empty());
    EXPECT_EQ(ask(61), 0);
}

TEST_F(Ground, AnimateFeedsTheObstaclesAndRunsBothManagers) {
    RecordingTrafficBindings bindings;
    writeFile("city.net", "ROADS");
    groundOf("0x1e,0,0,0,0,0,0,,city.net");
    Resource* obstacleType = nullptr;
    RecordingType* recording = nativeType(&obstacleType);
    // This object says yes to code 2, its place, and has no answer prepared for code 3, its
    // velocity. The other one below has no answers at all.
    recording->answers = {{2, 1}};
    Resource* still = WorldTest::object(obstacleType);
    Resource* typeless = WorldTest::object(typeWith(new RecordingType));
    // An id of 0 is not added, which is why three commands leave two nodes.
    sendText("obs_add 0x" + std::to_string(0) + "\n");
    char text[64];
    sys_snprintf(text, 64, "obs_add 0x%x", still->id);
    sendText(text);
    // Printed as signed decimal, where the one before used hexadecimal; an id with its top bit set
    // comes out negative and must still be read back as the same id.
    sys_snprintf(text, 64, "obs_add %d", static_cast<int32_t>(typeless->id));
    sendText(text);
    ASSERT_EQ(nodes(instance->obstacles), 2);
    // Loading the ground has logged calls of its own, so the logs are emptied to leave only those
    // of animate.
    traffic_log.calls.clear();
    traffic_log.times.clear();
    phys_world->time = 6.0f;
    slot_log.clear();
    GroundType* type = static_cast<GroundType*>(typeOfEntry(22));
    type->animate(instance, 0.02f);
    // The obstacles are rebuilt first so that the pedestrian update sees the current ones; the
    // purge follows, and traffic runs last. Two nodes give a single addObstacle, because the
    // object without a place is skipped.
    EXPECT_EQ(traffic_log.calls,
              (std::vector<std::string>{"clearObstacles", "addObstacle", "pedestrians.update",
                                        "purgeObstacles", "traffic.update"}));
    EXPECT_EQ(traffic_log.times, (std::vector<float>{6.0f, 6.0f}));
    ASSERT_EQ(traffic_log.radii.size(), 1u);
    EXPECT_EQ(traffic_log.radii[0], 3.0f);
    // The obstacle gave no velocity, so it is passed on as standing still.
    EXPECT_EQ(traffic_log.velocities[0].x, 0.0f);
    // Each obstacle is asked its place, then (when it has one) its velocity.
    std::vector<uint32_t> codes;
    for (const SlotCall& call : slot_log) {
        if (call.slot == 12) {
            codes.push_back(call.code);
        }
    }
    // The first object is asked 2 and 3. The second is asked 2 alone, as without a place its
    // velocity is of no use.
    EXPECT_EQ(codes, (std::vector<uint32_t>{2, 3, 2}));
    EXPECT_GE(instance->trafficTime, 0.0f);
    EXPECT_LT(instance->trafficTime, 1.0f);
}

TEST_F(Ground, ObstacleCommandsNeedTrafficAndRemoveOneNodeAtATime) {
    RecordingTrafficBindings bindings;
    groundOf("0x1e,0,0,0,0,0,0,,");
    // Without traffic there is nothing to hold obstacles for, so the command leaves the list
    // empty.
    sendText("obs_add 0x2a");
    EXPECT_EQ(nodes(instance->obstacles), 0);
    writeFile("city.net", "ROADS");
    groundOf("0x1e,0,0,0,0,0,0,,city.net");
    sendText("obs_add 0x2a");
    // The same id again, in capitals. Both commands add a node, and the removal (42 is 0x2a) takes
    // one, so exactly one is left. Had capitals been ignored, or both nodes removed, the list
    // would be empty.
    sendText("OBS_ADD 0x2a");
    sendText("obs_rem 42");
    ASSERT_EQ(nodes(instance->obstacles), 1);
    EXPECT_EQ(static_cast<RefNode*>(instance->obstacles.first())->ref.id(), 42u);
    sendText("obs_rem 43");
    // An id that is not in the list and an overlong unknown command both leave the node where it
    // is.
    sendText(std::string(2000, 'o'));
    EXPECT_EQ(nodes(instance->obstacles), 1);
}

} // namespace
