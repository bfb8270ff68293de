#include "host/win32/win32_message_pump.h"
#include "host/win32/win32_window.h"
#include "net/Net_World.h"
#include "physics/CollisionShape.h"
#include "physics/RigidBody.h"
#include "platform/Matrix3.h"
#include "platform/Matrix4.h"
#include "platform/SoundVoiceManager.h"
#include "platform/sys_sound_device.h"
#include "render/OcclusionBuffer.h"
#include "render/RenderSystem.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceServices.h"
#include "resources/SoundResource.h"
#include "resources/res_create.h"
#include "resources/world_frame_counter.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/SoundLoopback.h"
#include "tests/world/WorldBodyTest.h"
#include "world/FrameStatistics.h"
#include "world/GameRef.h"
#include "world/PhysicsRef.h"
#include "world/world_clock.h"
#include "world/world_quit.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

// The scripted world clock of these tests: each reading gives clock_now,
// then moves it on by clock_advance.
float clock_now = 0.0f;
float clock_advance = 0.0f;

float scripted_clock() {
    float now = clock_now;
    clock_now += clock_advance;
    return now;
}

// A world with one native object on the drive list, a physics world with
// its default step, and the clock at 0.
class GameWorldLoop : public WorldBodyTest {
public:
    void SetUp() override {
        WorldBodyTest::SetUp();
        world_set_clock(scripted_clock);
        clock_now = 0.0f;
        clock_advance = 0.0f;
        world_quit_flag = 0;
        world_game.timeBase = 0.0f;
        type = nativeType(&typeRecord);
        driven = object(typeRecord);
        world_game.registerCallback(ref(driven), WORLD_PASS_DRIVE);
    }
    void TearDown() override {
        world_set_clock(nullptr);
        world_quit_flag = 0;
        WorldBodyTest::TearDown();
    }

    // The dt of every call of slot (8 control, 9 drive, 10 animate) so far.
    static std::vector<float> calls(int slot) {
        std::vector<float> dts;
        for (const SlotCall& call : slot_log) {
            if (call.slot == slot) {
                dts.push_back(call.dt);
            }
        }
        return dts;
    }

    Resource* typeRecord = nullptr;
    RecordingType* type = nullptr;
    Resource* driven = nullptr;
};

struct LagCase {
    const char* name;
    float timeBase;
    float clock;
    float control; // the control pass's dt, 0 for none
    std::vector<float> steps;
};

// Seconds as the 32-bit clock gives them: after a stall the 0.1 s cap is
// what is left of clock - (clock - 0.1), which at 100 s is 0.0999985.
const LagCase lag_cases[] = {
    {"a lag below the shortest step waits", 0.0f, 0.003f, 0.0f, {}},
    {"one step's lag splits in halves", 0.0f, 0.02f, 0.02f, {0.01f, 0.01f}},
    {"a remainder of 0.004 above one step splits in halves",
     0.0f,
     0.024f,
     0.024f,
     {0.012f, 0.012f}},
    {"a remainder of a half step is stepped on its own", 0.0f, 0.03f, 0.03f, {0.02f, 0.01f}},
    {"a stall from clock 0 is capped to 0.1 s",
     0.0f,
     2.0f,
     0.10000002f,
     {0.02f, 0.02f, 0.02f, 0.02f, 0.0100000147f, 0.0100000147f}},
    {"a stall at clock 100 s leaves just under one step at the end",
     100.0f,
     102.0f,
     0.0999985f,
     {0.02f, 0.02f, 0.02f, 0.02f, 0.01999848f}},
};

TEST_F(GameWorldLoop, TheLagIsCappedAndSplitIntoSubSteps) {
    world_game.registerCallback(ref(driven), WORLD_PASS_CONTROL);
    for (const LagCase& row : lag_cases) {
        SCOPED_TRACE(row.name);
        slot_log.clear();
        phys_world->time = 0.0f;
        world_game.timeBase = row.timeBase;
        clock_now = row.clock;
        world_game.simulationStep();
        std::vector<float> control = calls(8);
        if (row.control == 0.0f) {
            EXPECT_TRUE(control.empty());
        } else {
            ASSERT_EQ(control.size(), 1u);
            EXPECT_NEAR(control[0], row.control, 2e-7);
        }
        std::vector<float> steps = calls(9);
        ASSERT_EQ(steps.size(), row.steps.size());
        float sum = 0.0f;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_NEAR(steps[i], row.steps[i], 2e-8) << "sub-step " << i;
            sum += steps[i];
        }
        EXPECT_FLOAT_EQ(phys_world->time, sum);
    }
}

TEST_F(GameWorldLoop, AWaitingLagStaysDueAndTheQueuesAreFlushedOnce) {
    ResourceRef nothing;
    world_game.queueDestroy(nothing);
    clock_now = 0.003f;
    world_game.simulationStep();
    EXPECT_TRUE(calls(9).empty());
    EXPECT_EQ(world_game.deleteCount, 0);
    EXPECT_EQ(phys_world->time, 0.0f);
    // Still due: with 0.02 s more it is all stepped.
    clock_now = 0.023f;
    world_game.simulationStep();
    std::vector<float> steps = calls(9);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FLOAT_EQ(steps[0] + steps[1], 0.023f);
}

TEST_F(GameWorldLoop, EachSubStepIsFollowedByTimersAndAQueueFlush) {
    Resource* timed = object(typeRecord);
    data(timed).eventMask = 128;
    GameRef::addTimer(ref(timed), 0.01f, WORLD_ONE_SHOT | 128u, 5, nullptr);
    std::vector<int> queuedAtDrive;
    type->hook = [&](const SlotCall& call) {
        if (call.slot == 9) {
            queuedAtDrive.push_back(world_game.deleteCount);
            ResourceRef nothing;
            world_game.queueDestroy(nothing);
        }
    };
    clock_now = 0.02f;
    world_game.simulationStep();
    std::vector<int> slots;
    for (const SlotCall& call : slot_log) {
        slots.push_back(call.slot);
    }
    EXPECT_EQ(slots, (std::vector<int>{9, 11, 9}));
    EXPECT_EQ(queuedAtDrive, (std::vector<int>{0, 0}));
    EXPECT_EQ(world_game.deleteCount, 0);
    EXPECT_EQ(world_game.timerCount, 0);
}

TEST_F(GameWorldLoop, EveryStepCountsOneFrameAndAveragesThePhysicsLoad) {
    world_frame_counter = 41;
    clock_now = 0.001f;
    world_game.simulationStep();
    EXPECT_EQ(world_frame_counter, 42u);
    EXPECT_EQ(phys_world->loadAverage, 0.0f); // nothing stepped
    clock_now = 0.05f;
    world_game.simulationStep();
    EXPECT_EQ(world_frame_counter, 43u);
    EXPECT_GT(phys_world->loadAverage, 0.0f);
}

TEST_F(GameWorldLoop, TimeScaleZeroStopsSubStepsAndScaleOneGoesOnWithoutAJump) {
    clock_now = 1.0f;
    world_game.simulationStep();
    float reached = phys_world->time;
    ASSERT_GT(reached, 0.0f);
    world_game.setTimeScale(0.0f);
    slot_log.clear();
    for (float t : {2.0f, 5.0f, 60.0f}) {
        clock_now = t;
        world_game.simulationStep();
    }
    EXPECT_TRUE(calls(9).empty());
    EXPECT_EQ(phys_world->time, reached);
    world_game.setTimeScale(1.0f);
    clock_now = 60.03f;
    world_game.simulationStep();
    std::vector<float> steps = calls(9);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0] + steps[1], 0.03f, 1e-5);
    EXPECT_NEAR(phys_world->time, reached + 0.03f, 1e-5);
}

TEST_F(GameWorldLoop, QuittingInTheControlPassStartsNoSubStep) {
    world_game.registerCallback(ref(driven), WORLD_PASS_CONTROL);
    type->hook = [](const SlotCall& call) {
        if (call.slot == 8) {
            world_quit_flag = 1;
        }
    };
    ResourceRef nothing;
    world_game.queueDestroy(nothing);
    clock_now = 0.05f;
    world_game.simulationStep();
    EXPECT_EQ(calls(8).size(), 1u);
    EXPECT_TRUE(calls(9).empty());
    EXPECT_EQ(world_game.deleteCount, 0); // flushed all the same
}

// The main loop, on a world root of its own; each frame's animate pass is
// logged by an object on the animate list.
class GameWorldMainLoop : public GameWorldLoop {
public:
    void SetUp() override {
        GameWorldLoop::SetUp();
        root = record(UC_IGAME);
        root->setLoaded(1);
        world_root.bind(root);
        animated = object(typeRecord);
        world_game.registerCallback(ref(animated), WORLD_PASS_ANIMATE);
        win32_set_window_handler(count_message);
        // Nothing an earlier loop left queued.
        Win32Message left;
        while (win32_peek_message(&left) != 0) {
        }
        pumped.clear();
    }
    void TearDown() override {
        win32_set_window_handler(nullptr);
        unsetenv("VARNOK_FRAMES");
        world_game.gameInit.release();
        world_root.release();
        GameWorldLoop::TearDown();
    }

    static intptr_t count_message(unsigned message, uintptr_t, intptr_t) {
        pumped.push_back(message);
        return 0;
    }
    // Ends the loop after frames animate passes, should nothing else end it.
    void quitAfter(size_t frames) {
        type->hook = [frames](const SlotCall& call) {
            if (call.slot == 10 && calls(10).size() >= frames) {
                world_quit_flag = 1;
            }
        };
    }

    static inline std::vector<unsigned> pumped;
    Resource* root = nullptr;
    Resource* animated = nullptr;
};

TEST_F(GameWorldMainLoop, TheFrameSettingRunsExactlyThatManyFrames) {
    setenv("VARNOK_FRAMES", "4", 1);
    quitAfter(50);
    world_game.mainLoop();
    EXPECT_EQ(calls(10).size(), 4u);
    EXPECT_EQ(world_quit_flag, 1);
    // The last frame's times sit in the slot of its frame number.
    const FrameStatistics& statistics = world_frame_statistics;
    int slot = static_cast<int>(world_frame_counter & 63);
    EXPECT_GT(statistics.frame.ring[slot], 0.0f);
    EXPECT_GE(statistics.frame.ring[slot], statistics.render.ring[slot]);
    EXPECT_GT(statistics.frame.average, 0.0f);
    // GameInit stands under the world root until shutdown.
    Resource* gameInit = world_game.gameInit.getResource();
    ASSERT_NE(gameInit, nullptr);
    EXPECT_EQ(gameInit->parentRecord(), root);
    EXPECT_STREQ(gameInit->alias, "GameInit");
}

TEST_F(GameWorldMainLoop, NoFrameRunsWhenTheGameQuitAlready) {
    world_quit_flag = 1;
    uint32_t frame = world_frame_counter;
    world_game.mainLoop();
    EXPECT_TRUE(slot_log.empty());
    EXPECT_EQ(world_frame_counter, frame);
    EXPECT_NE(world_game.gameInit.getResource(), nullptr);
}

TEST_F(GameWorldMainLoop, QuittingInTheControlPassStillAnimatesAndPumps) {
    world_game.registerCallback(ref(driven), WORLD_PASS_CONTROL);
    type->hook = [](const SlotCall& call) {
        if (call.slot == 8) {
            world_quit_flag = 1;
        }
    };
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 2, 0, 0), 0);
    // Every reading of the clock is 0.05 s after the one before.
    clock_advance = 0.05f;
    world_game.mainLoop();
    std::vector<float> control = calls(8);
    ASSERT_EQ(control.size(), 1u);
    EXPECT_FLOAT_EQ(control[0], 0.05f);
    EXPECT_TRUE(calls(9).empty());
    std::vector<float> animate = calls(10);
    ASSERT_EQ(animate.size(), 1u);
    EXPECT_FLOAT_EQ(animate[0], 0.1f);
    EXPECT_EQ(pumped, (std::vector<unsigned>{WIN32_WM_USER + 2}));
}

struct ListenerCase {
    const char* name;
    int slots; // listener slots in use
    Vector3 position;
    float rotation[3][3];
    float expected[12];
};

const ListenerCase listener_cases[] = {
    {"no slot: the origin, facing -z with -y up",
     0,
     {},
     {},
     {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, -1, 0}},
    {"slot 0: its position and the negated z and y axes of its body",
     1,
     {1, 2, 3},
     {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
     {1, 2, 3, 0, 0, 0, 0, 1, 0, 0, 0, -1}},
    {"axes shorter than 0.1 give way to +z and +y",
     2,
     {4, 5, 6},
     {{0.05f, 0.02f, 0.05f}, {0, 0.05f, 0}, {0, 0.05f, 0.05f}},
     {4, 5, 6, 0, 0, 0, 0, 0, -1, 0, -1, 0}},
};

TEST_F(GameWorldMainLoop, TheSoundListenerFollowsListenerSlotZero) {
    quitAfter(1);
    for (const ListenerCase& row : listener_cases) {
        SCOPED_TRACE(row.name);
        world_quit_flag = 0;
        slot_log.clear();
        for (int i = 0; i < row.slots; ++i) {
            Matrix3 rotation = rotationOf(row.rotation);
            Vector3 at = row.position;
            at.x += static_cast<float>(i) * 10.0f; // slot 1 stands elsewhere
            RigidBody* body = nullptr;
            world_game.addListener(ref(placedBody(at, rotation, &body)));
            // As given, not as the body would rebuild it from a quaternion.
            body->state().rotation = rotation;
        }
        world_game.mainLoop();
        const SoundListener& heard = sys_voice_manager.listener();
        const float* parts[] = {heard.position, heard.velocity, heard.front, heard.top};
        for (int i = 0; i < 12; ++i) {
            EXPECT_FLOAT_EQ(parts[i / 3][i % 3], row.expected[i]) << "float " << i;
        }
        while (world_game.listenerCount > 0) {
            world_game.removeListener(world_game.listeners[0].physics);
        }
    }
}

// A sound of a written package (entry 1 of the types package: "tone.wav"
// in 2 voices) that an object asks for in its animate pass while the frames
// run: the loop hands the listener over, updates the voices and commits them,
// and the tone renders on the loopback device until the object stops
// renewing its request.
TEST_F(GameWorldMainLoop, ASoundRequestedEachFramePlaysUntilItIsNoLongerRenewed) {
    sound_loopback_configure();
    ASSERT_EQ(sys_sound_init(), 0);
    std::filesystem::copy_file(std::string(VARNOK_FIXTURE_DIR) + "/packages/types.rpk",
                               "types.rpk");
    std::filesystem::copy_file(sound_fixture("tone.wav"), "tone.wav");
    Resource* sound = res_engine.getById(res_engine.idInPackage("types.rpk", 1), 0);
    ASSERT_NE(sound, nullptr);
    auto* loaded = static_cast<SoundData*>(sound->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(loaded, nullptr);
    ASSERT_GE(loaded->slot, 0);

    const int renewedFrames = 6;
    const int frames = 9;
    std::vector<double> heard; // the left channel's RMS at each frame's animate pass
    const Resource* owner = animated;
    type->hook = [&](const SlotCall& call) {
        if (call.slot != 10) {
            return;
        }
        int frame = static_cast<int>(calls(10).size());
        heard.push_back(sound_rms(sound_render(SOUND_RATE / 20), 0));
        if (frame <= renewedFrames) {
            VoiceParams params;
            params.flags = SYS_VOICE_LOOP;
            params.position[2] = 1.0f;
            EXPECT_EQ(sys_voice_manager.request(loaded->slot, 1, owner, params), 0);
        }
        if (frame == frames) {
            world_quit_flag = 1;
        }
    };
    world_game.mainLoop();
    ASSERT_EQ(heard.size(), static_cast<size_t>(frames));
    EXPECT_EQ(heard[0], 0.0); // nothing asked for yet
    // Started by the first frame's update, kept by the renewals and by the
    // last renewed frame's update; stopped by the update after it.
    for (int frame = 2; frame <= renewedFrames + 1; ++frame) {
        EXPECT_GT(heard[frame - 1], 1000.0) << frame;
    }
    for (int frame = renewedFrames + 2; frame <= frames; ++frame) {
        EXPECT_EQ(heard[frame - 1], 0.0) << frame;
    }
    sys_sound_shutdown();
}

// The inverse of a rigid placement (rows 0 to 2 the axes, row 3 the
// position): the transposed axes, and the position turned back and negated.
Matrix4 rigid_inverse(const Matrix4& placement) {
    Matrix4 inverse = {};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            inverse.m[r][c] = placement.m[c][r];
        }
    }
    for (int c = 0; c < 3; ++c) {
        float turned = 0.0f;
        for (int k = 0; k < 3; ++k) {
            turned += placement.m[3][k] * placement.m[c][k];
        }
        inverse.m[3][c] = -turned;
    }
    inverse.m[3][3] = 1.0f;
    return inverse;
}

// The camera of a written package (camera.rpk: world root, viewport, camera
// type with occlusion, camera render instance) with its bone attached to a
// falling, spinning sphere, drawn by the main loop on the record backend.
// The sphere's owner acquires it in its animate pass, as a game object
// does, so its update carries the camera along before the frame renders.
TEST_F(GameWorldMainLoop, APackagedCameraFollowsAFallingBodyInEveryFrame) {
    ResourceServices saved = res_services;
    rnd_test_use_record();
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    std::filesystem::copy_file(std::string(VARNOK_FIXTURE_DIR) + "/packages/camera.rpk",
                               "camera.rpk");
    ResourceRef packagedRoot;
    ResourceRef screen;
    ResourceRef camera;
    packagedRoot.setId(res_engine.idInPackage("camera.rpk", 1));
    screen.setId(res_engine.idInPackage("camera.rpk", 2));
    camera.setId(res_engine.idInPackage("camera.rpk", 4));
    ASSERT_NE(packagedRoot.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    world_root.assign(packagedRoot);

    BodyDefinition* sphere =
        phys_world->createDefinition(1.0f, SHAPE_SPHERE, 0.5f, 0.0f, 0.0f, nullptr);
    RigidBody* body = phys_world->createBody(sphere, Vector3{0.5f, 5.0f, -0.3f}, nullptr);
    // Sideways and turning about y: the view moves and turns every frame.
    const Vector3 push = {0.0f, 0.0f, 2.0f};
    const Vector3 lever = {0.05f, 0.0f, 0.0f};
    body->applyImpulseAtOffset(push, &lever);
    ResourceRef physics;
    physics.bind(res_create_physics_instance(world_root, 0, body, nullptr));
    ASSERT_NE(physics.id(), 0u);

    // The camera's bone attached as the bone setters attach it.
    RenderInstanceData* eye = res_acquire_render_instance(camera, ACQ_SELF, 0.0f);
    ASSERT_NE(eye, nullptr);
    ASSERT_EQ(eye->kind, RES_KIND_CAMERA);
    // Loaded before the frames, as the views would otherwise wait for it.
    ASSERT_NE(eye->renderType.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    RenderBone* bone = eye->firstBone();
    ASSERT_NE(bone, nullptr);
    bone->attach(physics.id());
    eye->markChanged(bone);
    auto* physicsRecord = static_cast<PhysicsInstanceResource*>(physics.getResource());
    ASSERT_EQ(physicsRecord->data.addDependent(eye->self.ref), 1);
    // The viewport's load hands it to the render system.
    ASSERT_NE(screen.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    rnd_system.activateViewport(screen, 0);
    ASSERT_NE(rnd_system.findViewport(screen), nullptr);
    rnd_system.addCamera(screen, camera);
    ASSERT_EQ(rnd_system.activateCamera(screen, camera, nullptr, 0), 0);
    d3d_record_log_clear();

    // Each frame's animate pass: the body's placement of the frame, and the
    // occlusion buffer as the frame before left it.
    const size_t frames = 12;
    std::vector<Matrix4> placements;
    std::vector<Vector3> forwards; // the camera's -z axis in the ground plane
    auto expectOcclusionFrom = [&](size_t frame) {
        SCOPED_TRACE(frame);
        const Matrix4& at = placements[frame];
        float x = at.m[3][0] * 0.1f;
        float z = at.m[3][2] * 0.1f;
        const Vector3& ahead = forwards[frame];
        // The angle comes from a float arc cosine, which near a dot product
        // of 1 resolves no finer than about 3.5e-4.
        EXPECT_NEAR(rnd_occlusion_buffer->angleOf(x + 3.0f * ahead.x, z + 3.0f * ahead.z), 0.0f,
                    1e-3f);
        EXPECT_NEAR(
            std::fabs(rnd_occlusion_buffer->angleOf(x - 3.0f * ahead.z, z + 3.0f * ahead.x)),
            1.5707964f, 1e-4f);
    };
    type->hook = [&](const SlotCall& call) {
        if (call.slot != 10) {
            return;
        }
        if (!placements.empty()) {
            expectOcclusionFrom(placements.size() - 1);
        }
        ASSERT_NE(PhysicsRef::acquireBody(physics), nullptr);
        Matrix4 at;
        at.setPlacement(body->state().rotation, body->state().position);
        placements.push_back(at);
        Vector3 ahead = {-at.m[2][0], 0.0f, -at.m[2][2]};
        float length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
        forwards.push_back({ahead.x / length, 0.0f, ahead.z / length});
        if (placements.size() == frames) {
            world_quit_flag = 1;
        }
    };
    clock_advance = 0.02f;
    world_game.mainLoop();
    ASSERT_EQ(placements.size(), frames);
    expectOcclusionFrom(frames - 1);
    EXPECT_LT(placements.back().m[3][1], placements.front().m[3][1] - 1.0f); // it fell
    EXPECT_GT(std::fabs(placements.back().m[1][0] - placements.front().m[1][0]) +
                  std::fabs(placements.back().m[0][2] - placements.front().m[0][2]),
              0.1f); // and turned

    // Each frame sets the camera's view, the same turn without the position
    // for its background, then the view again.
    std::vector<std::vector<Matrix4>> views(1);
    for (const std::string& line : d3d_record_log_lines()) {
        if (line.compare(0, 19, "SetTransform(VIEW, ") == 0) {
            views.back().push_back(rnd_test_logged_matrix(line));
        } else if (line == "Present()") {
            views.emplace_back();
        }
    }
    ASSERT_EQ(views.size(), frames + 1);
    for (size_t frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(views[frame].size(), 3u);
        Matrix4 expected = rigid_inverse(placements[frame]);
        Matrix4 turn = expected;
        turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0.0f;
        const Matrix4* wanted[3] = {&expected, &turn, &expected};
        for (int n = 0; n < 3; ++n) {
            for (int i = 0; i < 16; ++i) {
                EXPECT_NEAR(views[frame][n].m[i / 4][i % 4], wanted[n]->m[i / 4][i % 4], 1e-4f)
                    << n << ": " << i;
            }
        }
    }

    rnd_system.removeCamera(screen, camera);
    win32_destroy_window(rnd_system.driver()->window());
    rnd_system.shutdown();
    res_services = saved;
}
} // namespace

TEST_F(GameWorldMainLoop, TheNetworkTicksEachFrameWhileItsStateIsNotZero) {
    setenv("VARNOK_FRAMES", "1", 1);
    // Without a session a leaving tick only ends the state.
    net_world.state = NET_STATE_LEAVING;
    world_game.mainLoop();
    EXPECT_EQ(net_world.state, NET_STATE_OFF);
}
