// The object-like types together on real physics, stepped by the main
// loop's simulation step: a ground that is its world tree's root and carries
// a two-triangle floor, a crate dropped onto it, a trigger round the landing
// place, and a wheel probe on the floor's "telek" triangle.
#include "physics/ContactJoint.h"
#include "physics/RigidBody.h"
#include "physics/WheelJoint.h"
#include "platform/ArgPack.h"
#include "platform/Matrix4.h"
#include "platform/SoundVoiceManager.h"
#include "platform/Ypr.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/SoundResource.h"
#include "tests/fixtures/surface_file_writer.h"
#include "tests/physics/physics_scene_builder.h"
#include "tests/world/ScriptedClock.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/GameRef.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/SfxRef.h"
#include "world/types/BulletType.h"
#include "world/types/EffectTypes.h"
#include "world/types/ExplosionType.h"
#include "world/types/GroundType.h"
#include "world/types/ObjectType.h"
#include "world/types/SpawnBlock.h"
#include "world/types/TriggerType.h"
#include "world/world_clock.h"
#include "world/world_timers.h"

#include <regex>
#include <string>
#include <vector>

namespace {

// The wheel that the probe owner's touches go to.
WheelJoint* probe_wheel = nullptr;

class TypesTogether : public WorldTypesTest {
public:
    void SetUp() override {
        WorldTypesTest::SetUp();
        sys_voice_manager.init();
        world_test_start_scripted_clock();
    }
    void TearDown() override {
        probe_wheel = nullptr;
        world_set_clock(nullptr);
        sys_voice_manager.init();
        scene_forget_active_collisions();
        WorldTypesTest::TearDown();
    }
    static RigidBody* bodyOf(ResourceRef& physics) {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }
    // Frames of the main loop's simulation step until done says so or the
    // frames run out; the number of frames run.
    template <typename Done>
    int stepUntil(int frames, Done done) {
        for (int i = 0; i < frames; ++i) {
            world_game.simulationStep();
            if (done()) {
                return i + 1;
            }
        }
        return frames;
    }
    const SoundRequest* request(Resource* sound) {
        for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
            const SoundRequest& r = sys_voice_manager.record(i);
            if (r.state != 0 && r.owner == SfxRef::owner(sound->id)) {
                return &r;
            }
        }
        return nullptr;
    }
    int timersOf(Resource* object) const {
        int count = 0;
        for (T_ListNode* node = world_game.timerList.first(); node != nullptr;
             node = node->next()) {
            count += static_cast<TimerNode*>(node)->ref.getResource() == object ? 1 : 0;
        }
        return count;
    }

    // The world: a ground at the root of its world tree, carrying the floor
    // whose second triangle (x > z) is the surface "telek".
    Resource* makeGround() {
        settings(9.81f, 1.0f);
        SurfaceFileWriter({"asphalt", "telek"}, 16).save("floor.srf");
        typeOfEntry(22);
        ground = spawn(entry(packageId(22)), "0x1e,0,0,0,0,0,0,floor.srf,", nullptr,
                       packageId(0x300), RIF_WORLDTREEROOT);
        scene_set_triangles(static_cast<GameInstanceResource*>(ground),
                            {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                            {{{0, 3, 2}}, {{0, 2, 1}}});
        return ground;
    }

    Resource* ground = nullptr;
};

TEST_F(TypesTogether, ACrateFallsSoundsRestsAndGoesTenSecondsAfterItsFirstCollision) {
    makeGround();
    Resource* crash = record(UC_SOUND);
    static_cast<SoundResource*>(crash)->data.slot = 4;
    crash->setLoaded(1);
    crash->detail = 1.0f;
    auto* crateType = madeType<ObjectType>(
        world_make_object_type,
        textArguments("body 0 0.5 0 0 0 0 10 box 0.5 0.5 0.5\nrender 0x1e 0 0.5 0 0 0 0\n"
                      "init 0\nmaterial 0 0 " +
                      std::to_string(static_cast<int32_t>(crash->id)) + "\n"));
    Resource* crate = spawn(holderOf(crateType), "0,2,0,0,0,0", ground);
    auto* record = recordOf<ObjectInstance>(crate);
    RigidBody* body = bodyOf(record->physics);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->flags & RB_ASLEEP, 0u);

    typeOfEntry(23);
    Resource* trigger = spawn(entry(packageId(23)), "0,0.5,0,0,0,0,sphere,1.5", ground);
    auto* sensor = recordOf<TriggerInstance>(trigger);

    // The collision pass takes the ground's body as the world's.
    ResourceRef groundRef;
    groundRef.bind(ground);
    EXPECT_EQ(static_cast<uint32_t>(world_game.getInfo(groundRef, 1, 0)),
              recordOf<GroundInstance>(ground)->physics.id());

    int frames = stepUntil(200, [&] { return timersOf(crate) > 0; });
    ASSERT_LT(frames, 200) << "the crate never landed";
    float landed = phys_world->time;
    const SoundRequest* sound = request(crash);
    ASSERT_NE(sound, nullptr);
    // The crate's bottom where the contact was found, just above the floor.
    EXPECT_NEAR(sound->params.position[1], 0.0f, 0.25f);
    EXPECT_NEAR(sound->params.position[0], 0.0f, 0.6f);

    stepUntil(400, [&] { return (body->flags & RB_ASLEEP) != 0; });
    EXPECT_NE(body->flags & RB_ASLEEP, 0u);
    EXPECT_NEAR(body->state().position.y, 0.5f, 0.05f);
    EXPECT_EQ(sensor->inside, 1);

    ArgPack away;
    away.build("ffffff", 20.0, 0.5, 0.0, 0.0, 0.0, 0.0);
    crateType->reCreate(record, &away);
    stepUntil(5, [] { return false; });
    EXPECT_EQ(sensor->inside, 0);

    // Nobody asks for the crate's detail: it goes at the first despawn check.
    ResourceRef crateRef;
    crateRef.bind(crate);
    stepUntil(1000, [&] { return crateRef.getResource() == nullptr; });
    EXPECT_EQ(crateRef.getResource(), nullptr);
    EXPECT_NEAR(phys_world->time, landed + 10.0f, 0.05f);
}

TEST_F(TypesTogether, AWheelProbeOnTheTelekTriangleTakesItsFriction) {
    makeGround();
    Resource* probeType = nullptr;
    RecordingType* recording = nativeType(&probeType);
    recording->hook = [](const SlotCall& call) {
        if (call.slot == 11 && call.code == 0x20 && probe_wheel != nullptr) {
            auto* touch = static_cast<ContactJoint*>(sys_token_get(call.argument, TOKEN_TOUCH));
            if (touch != nullptr) {
                probe_wheel->offerContact(touch);
            }
        }
    };
    Resource* owner = WorldTest::object(probeType, false, ground);
    data(owner).eventMask = 0x20;
    ResourceRef ownerRef;
    ownerRef.bind(owner);
    BodyDefinition* chassis =
        phys_world->createDefinition(1000.0f, SHAPE_BOX, 1.0f, 0.25f, 2.0f, nullptr);
    ResourceRef car;
    ASSERT_EQ(
        PhysicsRef::create(car, ownerRef, chassis, Vector3{10.0f, 0.6f, -10.0f}, nullptr, nullptr),
        1);
    RigidBody* carBody = bodyOf(car);
    carBody->flags |= RB_MASSFROMSHAPE;
    auto* wheel = new WheelJoint;
    Vector3 down = {0.0f, -1.0f, 0.0f};
    ASSERT_EQ(wheel->setup(ownerRef, carBody, Vector3{0.0f, -0.25f, 0.0f}, down, 0.6f, 1.0f), 1);
    probe_wheel = wheel;
    stepUntil(50, [&] { return wheel->materialIndex == 1; });
    EXPECT_EQ(wheel->materialIndex, 1);
    EXPECT_FLOAT_EQ(wheel->materialFriction, 0.6f); // 0.6 x ground_friction 1.0
}

// What the crate's notification list passes on to the recording shooter:
// every hit text, with the frame it came in.
struct HitSeen {
    std::string text;
    int frame;
};
std::vector<HitSeen> hits_seen;
int frame_now = 0;

class BulletTogether : public TypesTogether {
public:
    void TearDown() override {
        hits_seen.clear();
        TypesTogether::TearDown();
    }
    // A crate resting on the floor at the origin turned by yaw, its hits
    // passed on to the shooter, a recording object answering getInfo 24.
    void makeCrate(float yaw) {
        makeGround();
        // The bullet takes the holder entry; the crate's type record owns its type.
        std::string text =
            textArguments("body 0 0 0 0 0 0 10 box 0.5 0.5 0.5\ndamage 50 0\nmaterial\ninit 0\n");
        GameType* crateType = world_make_object_type(text.c_str(), nullptr);
        crate = spawn(typeWith(crateType), "0,0.5,0,0,0,0", ground);
        crateRecord = recordOf<ObjectInstance>(crate);
        ArgPack turned;
        turned.build("ffffff", 0.0, 0.5, 0.0, static_cast<double>(yaw), 0.0, 0.0);
        crateType->reCreate(crateRecord, &turned);
        Resource* shooterType = nullptr;
        RecordingType* recording = nativeType(&shooterType);
        recording->answers[24] = 1;
        recording->hook = [](const SlotCall& call) {
            if (call.slot == 11 && call.code == 4) {
                const char* text =
                    static_cast<const char*>(sys_token_get(call.argument, TOKEN_TEXT));
                hits_seen.push_back({text != nullptr ? text : "", frame_now});
            }
        };
        shooter = WorldTest::object(shooterType, false, ground);
        data(shooter).eventMask = 4;
        GameRef::addNotification(ref(crate), ref(shooter), 4, 0, 0, nullptr);
        stepUntil(3, [] { return false; });
    }
    // A bullet of the descriptor text fired from (0, 0.5, 5.53) along -z.
    Resource* fire(const std::string& text) {
        auto* bulletType = madeType<BulletType>(world_make_bullet_type, textArguments(text));
        BulletSpawn block;
        block.position.set(0.0f, 0.5f, 5.53f);
        block.shooter.bind(shooter);
        Resource* made = spawn(holderOf(bulletType), spawn_text(block.header), ground);
        sys_token_drop(&block);
        return made;
    }
    // Frames until done, counted in frame_now.
    template <typename Done>
    void framesUntil(int frames, Done done) {
        for (int i = 0; i < frames && !done(); ++i) {
            ++frame_now;
            world_game.simulationStep();
        }
    }
    static std::string spawn_text(SpawnHeader& block) {
        return "@" + std::to_string(sys_token_of(&block, TOKEN_SPAWN));
    }

    Resource* crate = nullptr;
    ObjectInstance* crateRecord = nullptr;
    Resource* shooter = nullptr;
};

// A 0.05 m ball at 50 m/s, 1 m per 0.02 s sub-step, from 5.53 m off the
// crate's centre: its front passes the crate's face (z = 0.5) 4.98 m on, in
// the fifth sub-step, 2 cm deep.
TEST_F(BulletTogether, ABulletHitsACrateAndItsExplosionPushesItAgain) {
    makeCrate(0.0f);
    frame_now = 0;
    Resource* bullet = fire("body 0 0 0 0 0 0 0.1 ball 0.05\nstart 0 0 -50\ngravity 0\n"
                            "damage 12.5 3\ntimeout 3 0\n");
    int tokens = sys_token_count();
    ResourceRef bulletRef;
    bulletRef.bind(bullet);
    RigidBody* crateBody = bodyOf(crateRecord->physics);
    ASSERT_NE(crateBody, nullptr);
    framesUntil(20, [] { return !hits_seen.empty(); });
    ASSERT_EQ(hits_seen.size(), 1u);
    EXPECT_EQ(hits_seen[0].frame, 5);
    EXPECT_TRUE(std::regex_match(hits_seen[0].text, std::regex("12\\.50,0x[0-9a-f]+,3")))
        << hits_seen[0].text;
    EXPECT_FLOAT_EQ(crateRecord->health, 37.5f);
    EXPECT_EQ(crateRecord->splashCount, 1);
    EXPECT_LT(crateBody->state().velocity.z, -0.1f);
    EXPECT_EQ(bulletRef.getResource(), nullptr);
    Resource* blast = child_named(ground, "hitpoint");
    ASSERT_NE(blast, nullptr);
    auto* blastRecord = recordOf<ExplosionInstance>(blast);
    RigidBody* sphere = bodyOf(blastRecord->physics);
    ASSERT_NE(sphere, nullptr);
    EXPECT_NEAR(sphere->state().position.z, 0.5f, 0.1f);
    EXPECT_NEAR(sphere->state().position.y, 0.5f, 0.1f);
    float pushed = crateBody->state().velocity.z;

    // The next sub-step the blast touches the crate: a push and a hit of
    // f x 0.2 with code 16.
    framesUntil(1, [] { return false; });
    ASSERT_EQ(hits_seen.size(), 2u);
    EXPECT_TRUE(std::regex_match(hits_seen[1].text, std::regex("0\\.[0-9]{2},0x[0-9a-f]+,16")))
        << hits_seen[1].text;
    EXPECT_GT(std::fabs(crateBody->state().velocity.z - pushed), 0.1f);
    EXPECT_LT(crateRecord->health, 37.5f);
    ResourceRef blastRef;
    blastRef.bind(blast);
    framesUntil(10, [&] { return blastRef.getResource() == nullptr; });
    EXPECT_EQ(blastRef.getResource(), nullptr);
    EXPECT_NEAR(phys_world->time, 0.06f + 6 * 0.02f + 0.1f, 0.03f);
    EXPECT_EQ(sys_token_count(), tokens);
}

TEST_F(BulletTogether, ASplashAsHitTypeStandsAtTheHitPointWithTheCratesRotation) {
    makeCrate(0.3f);
    Resource* bullet = fire("body 0 0 0 0 0 0 0.1 ball 0.05\nstart 0 0 -50\ngravity 0\n"
                            "damage 1 0\nhit 430\n");
    ResourceRef bulletRef;
    bulletRef.bind(bullet);
    framesUntil(20, [&] { return bulletRef.getResource() == nullptr; });
    Resource* splash = child_named(ground, "hitpoint");
    ASSERT_NE(splash, nullptr);
    auto* record = recordOf<SplashInstance>(splash);
    Matrix4 bone = {};
    ResourceRef attached;
    ASSERT_EQ(RenderRef::getBoneMatrix(
                  record->render, RenderRef::getBoneId(record->render, "bone00"), &attached, &bone),
              1);
    EXPECT_EQ(attached.getResource(), nullptr);
    Matrix3 rotation;
    rotation.setFromRenderMatrix(bone);
    // The crate's turn when it was hit (the hit's push turns it on after).
    Ypr turn;
    turn.set(0.3f, 0.0f, 0.0f);
    Matrix3 turned;
    turned.setFromYpr(turn);
    EXPECT_LT(rotation.distanceSq(turned), 1e-4f);
    // The hit point on the crate's turned face, in render units.
    EXPECT_NEAR(bone.m[3][1], 5.0f, 1.0f);
    EXPECT_GT(bone.m[3][2], 3.0f);
    EXPECT_LT(bone.m[3][2], 8.0f);
}

} // namespace
