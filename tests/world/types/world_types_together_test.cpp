// The object-like types together on real physics, stepped by the main
// loop's simulation step: a ground that is its world tree's root and carries
// a two-triangle floor, a crate dropped onto it, a trigger round the landing
// place, and a wheel probe on the floor's "telek" triangle.
#include "physics/ContactJoint.h"
#include "physics/RigidBody.h"
#include "physics/WheelJoint.h"
#include "platform/ArgPack.h"
#include "platform/SoundVoiceManager.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/SoundResource.h"
#include "tests/fixtures/surface_file_writer.h"
#include "tests/physics/physics_scene_builder.h"
#include "tests/world/ScriptedClock.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/PhysicsRef.h"
#include "world/SfxRef.h"
#include "world/types/GroundType.h"
#include "world/types/ObjectType.h"
#include "world/types/TriggerType.h"
#include "world/world_clock.h"
#include "world/world_timers.h"

#include <string>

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

} // namespace
