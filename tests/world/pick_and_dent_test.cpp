// A box game object in a stepped world, seen by a camera in a full-screen
// viewport: picking the middle of the screen finds the box's front side,
// moving the box aside makes the same pick miss, and a dent at the hit point
// changes only the front vertices near it.
#include "platform/TrackedPtr.h"
#include "render/CameraView.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RenderInstanceResource.h"
#include "resources/res_pick.h"
#include "tests/world/PickSceneTest.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"

#include <cmath>

namespace {

class PickAndDent : public PickSceneTest {
protected:
    void SetUp() override {
        PickSceneTest::SetUp();
        Resource* gameType = nullptr;
        nativeType(&gameType);
        world = object(gameType);
        box = object(gameType, false, world);

        definition = boxDefinition();
        ASSERT_NE(definition, nullptr);
        ResourceRef owner;
        owner.bind(box);
        ASSERT_EQ(PhysicsRef::create(physics, owner, definition, {0, 0, 0}, nullptr, nullptr), 1);
        body = PhysicsRef::acquireBody(physics)->body.get<RigidBody>();
        ASSERT_NE(body, nullptr);
        ResourceRef renderType;
        renderType.bind(boxRenderType());
        boxInstance.bind(res_create_render_instance(owner, renderType, nullptr, 0, nullptr));
        renderRecords.insert(renderRecords.begin(), boxInstance.getResource());

        // The camera stands 5 m in front of the box.
        viewFrom(world, 5.0f, camera, viewport);
    }
    void TearDown() override {
        // The body goes before its body type's definition.
        if (Resource* made = physics.getResource()) {
            made->unload(1);
        }
        physics.release();
        link.release();
        hit.release();
        boxInstance.release();
        camera.release();
        viewport.release();
        PickSceneTest::TearDown();
    }

    int pickMiddle() {
        return res_pick_screen(Vector3{0, 0, 0}, &hit, &link, &point, &normal, &triangle, &fraction,
                               &farPoint, &nearPoint);
    }

    Resource* world = nullptr;
    Resource* box = nullptr;
    ResourceRef physics;
    BodyDefinition* definition = nullptr;
    RigidBody* body = nullptr;
    ResourceRef boxInstance;
    ResourceRef camera;
    ResourceRef viewport;
    ResourceRef hit;
    TrackedPtr link;
    Vector3 point = {};
    Vector3 normal = {};
    int triangle = 0;
    float fraction = 0.0f;
    Vector3 farPoint = {};
    Vector3 nearPoint = {};
};

TEST_F(PickAndDent, ThePickFindsTheBoxMissesItAsideAndTheDentStaysOnTheFront) {
    for (int step = 0; step < 5; ++step) {
        phys_world->step(0.02f);
    }
    // The frame places the view and gives it its world.
    rnd_system.renderFrame();
    CameraView* view = RenderSystem::lastCameraView(rnd_system.nextViewportTopDown(nullptr));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->worldRoot.getResource(), world);

    ASSERT_EQ(pickMiddle(), 1);
    EXPECT_EQ(hit.getResource(), box);
    EXPECT_EQ(link.target(), body);
    EXPECT_NEAR(point.x, 0.0f, 1e-4f);
    EXPECT_NEAR(point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(point.z, 0.5f, 1e-4f);
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.z, 1.0f, 1e-6f);
    EXPECT_GE(triangle, 0);
    EXPECT_LT(triangle, 32); // one of the front grid's
    EXPECT_GT(fraction, 0.0f);
    EXPECT_LT(fraction, 1.0f);
    // From beyond the box to just before the camera, through the middle.
    EXPECT_LT(farPoint.z, -0.5f);
    EXPECT_GT(nearPoint.z, 0.5f);
    EXPECT_LT(nearPoint.z, 5.0f);
    EXPECT_NEAR(nearPoint.x, 0.0f, 1e-4f);
    EXPECT_NEAR(fraction, (nearPoint.z - 0.5f) / (nearPoint.z - farPoint.z), 1e-4f);

    // The box 2 m aside.
    const Vector3 hitPoint = point;
    const Vector3 aside = {2.0f, 0.0f, 0.0f};
    ASSERT_EQ(PhysicsRef::setMatrix(physics, &aside, nullptr), 1);
    EXPECT_FLOAT_EQ(body->state().position.x, 2.0f);
    EXPECT_EQ(pickMiddle(), 0);
    EXPECT_EQ(hit.getResource(), nullptr);
    EXPECT_EQ(link.target(), nullptr);
    EXPECT_EQ(triangle, -1);

    Mesh* mesh = boxMesh();
    const std::vector<Vector3> before = positions(mesh);
    ASSERT_EQ(RenderRef::dentMesh(boxInstance, hitPoint, 0.12f, {0, 0, 0.1f}, 1), 1);
    const std::vector<Vector3> after = positions(mesh);
    ASSERT_EQ(after.size(), before.size());
    int moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (after[i].z == before[i].z) {
            continue;
        }
        ++moved;
        // Front vertices within the dent's sphere (3 dm) of the hit point.
        EXPECT_LT(i, 25u);
        float dx = before[i].x - hitPoint.x * 10.0f;
        float dy = before[i].y - hitPoint.y * 10.0f;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy), 3.0f) << i;
        EXPECT_LT(after[i].z, before[i].z);
    }
    EXPECT_EQ(moved, 5);
    EXPECT_EQ(CM_Countdirty(mesh), 0);
}

} // namespace
