// A camera on real physics, stepped by the main loop's simulation step and
// drawn on the record device: told to follow and look at a resting box, it
// settles there, and a frame's view transform comes from its body's pose.
#include "render/RenderSystem.h"
#include "resources/CameraTypeResource.h"
#include "resources/ResourceEngine.h"
#include "script/runtime/vm_fields.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/world/PickSceneTest.h"
#include "tests/world/ScriptedClock.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/types/CameraInstance.h"
#include "world/types/CameraType.h"
#include "world/world_events.h"

#include <cmath>
#include <string>

namespace {

// For two unit vectors this is the cosine of the angle between them, which is how the settling
// check uses it.
float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A row point through a matrix.
Vector3 transformed(const Matrix4& m, const Vector3& p) {
    Vector3 out;
    // The translation is in the fourth row and there is no divide by w, so this suits a view
    // matrix but not a perspective projection.
    out.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    out.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    out.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    return out;
}

// Builds one world tree with a box and a camera in it, plus a viewport. The test steers the camera
// by text commands and reads the result from its body.
class CameraTogether : public PickSceneTest {
public:
    void SetUp() override {
        PickSceneTest::SetUp();
        Resource* config = object(typeWith(nullptr));
        data(config).scriptObject = world_new_script_object(scripts(), "Config");
        world_game.config.bind(config);
        world_camera_type_parent.bind(record(UC_TROBJECT));
        world_test_start_scripted_clock();

        Resource* worldType = nullptr;
        nativeType(&worldType);
        world = object(worldType);
        world->flags |= RIF_WORLDTREEROOT;
        Resource* boxType = nullptr;
        nativeType(&boxType);
        // Box and camera share the same root: a camera lets go of a target outside its own world
        // tree.
        box = object(boxType, false, world);
        ResourceRef owner;
        owner.bind(box);
        ASSERT_EQ(PhysicsRef::create(boxBody, owner, boxDefinition(), {0, 0, 0}, nullptr, nullptr),
                  1);
        cameraType = static_cast<CameraType*>(world_make_camera_type("", nullptr));
        // Starts at height 2 and 10 out along +z with zero angles, so it faces along -z.
        camera = object(typeWith(cameraType), false, world, "0,2,10,0,0,0,0");
        world_game.registerObject(ref(camera));
        screen.bind(res_create_viewport(0, 0, 0.0f, 0.0f, 1.0f, 1.0f));
        rnd_system.activateViewport(screen, -1);
    }
    void TearDown() override {
        // Comes first because the view is read from the camera's record, which has to exist still;
        // the base class is torn down last.
        rnd_system.removeCamera(screen, cameraRecord()->view);
        if (Resource* made = boxBody.getResource()) {
            made->unload(1);
        }
        boxBody.release();
        screen.release();
        world_set_clock(nullptr);
        world_game.config.release();
        world_camera_type_parent.release();
        PickSceneTest::TearDown();
    }

    CameraInstance* cameraRecord() {
        return static_cast<CameraInstance*>(data(camera).nativeInstance);
    }
    void command(const std::string& text) {
        world_game.sendTextEvent(ref(camera), nullptr, WORLD_EVENT_COMMAND, text.c_str(), nullptr);
    }

    Resource* world = nullptr;
    Resource* box = nullptr;
    ResourceRef boxBody;
    CameraType* cameraType = nullptr;
    Resource* camera = nullptr;
    ResourceRef screen;
};

TEST_F(CameraTogether, ACameraSettlesBehindARestingBoxAndItsFrameTakesTheBodysPose) {
    const std::string id = std::to_string(box->id);
    command("move " + id + " 0,1,3 4");
    command("look " + id + " 0,0,0");
    RigidBody* body = CameraType::bodyOf(cameraRecord());
    ASSERT_NE(body, nullptr);
    Vector3 aim = {};
    GameRef::getPos(ref(box), aim);
    // The offset 0,1,3 is added without any rotation, as for a game object's follow point. The
    // camera should keep 4 from this point, not from the box.
    const Vector3 followPoint = {aim.x, aim.y + 1.0f, aim.z + 3.0f};
    auto settled = [&]() {
        Vector3 d = followPoint;
        d.addScaled(body->state().position, -1.0f);
        Vector3 look = aim;
        look.addScaled(body->state().position, -1.0f);
        look.normalize();
        const Matrix3& r = body->rotation();
        // The body looks along its negative z axis, which is the third column of the rotation;
        // unrotated, that is 0,0,-1.
        const Vector3 forward = {-r.m[0][2], -r.m[1][2], -r.m[2][2]};
        // Accepts a distance from 3.6 to 4.4 and an aim within about 8 degrees, whose cosine is
        // 0.99.
        return std::fabs(d.length() - 4.0f) <= 0.4f && dot(forward, look) >= 0.99f;
    };
    // Settled: and it stays so for a second.
    int frames = 0;
    int steady = 0;
    // One bad frame sets the count back to 0, so a camera that merely swings through the right
    // pose does not pass. If the check holds from the 121st step on, the loop ends with frames at
    // 170.
    for (; frames < 500 && steady < 50; ++frames) {
        world_game.simulationStep();
        steady = settled() ? steady + 1 : 0;
    }
    EXPECT_EQ(steady, 50) << "after " << frames << " frames";
    EXPECT_LE(frames, 500);

    command("render " + std::to_string(screen.id()));
    // Cleared after the last command, so the first view transform found below belongs to the frame
    // drawn next.
    d3d_record_log_clear();
    // The main loop's frame after its simulation step.
    world_game.flushQueues();
    res_engine.processLoads();
    res_engine.processUpdates();
    rnd_system.renderFrame();
    std::vector<std::string> views = rnd_test_log_lines("SetTransform(VIEW, ");
    // Has to stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(views.empty());
    const Matrix4 view = rnd_test_logged_matrix(views.front());
    // The body's position (render units) is the eye; its forward axis the
    // view's depth axis.
    Vector3 eye = body->state().position;
    // One physics unit is 10 render units, so a height of 2 becomes 20. The view matrix works in
    // render units.
    eye.scale(10.0f);
    const Vector3 origin = transformed(view, eye);
    EXPECT_NEAR(origin.x, 0.0f, 1e-2f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-2f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-2f);
    const Matrix3& r = body->rotation();
    Vector3 ahead = eye;
    // The direction has length 1, so this point lies 10 render units ahead and should keep exactly
    // that depth.
    ahead.addScaled(Vector3{-r.m[0][2], -r.m[1][2], -r.m[2][2]}, 10.0f);
    const Vector3 depth = transformed(view, ahead);
    EXPECT_NEAR(depth.x, 0.0f, 1e-2f);
    EXPECT_NEAR(depth.y, 0.0f, 1e-2f);
    // The sign is left open: the check fixes the axis and the scale, not which way depth grows.
    EXPECT_NEAR(std::fabs(depth.z), 10.0f, 1e-2f);
}

} // namespace
