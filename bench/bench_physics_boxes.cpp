// Boxes falling onto a floor of two triangles: our world step beside
// Bullet's discrete dynamics world on the same scene. N boxes (half extents
// 0.5 m, 1 kg) stand in 10 x 10 columns 1.5 m apart, in layers 1.5 m apart from
// 1 m above the floor; each is an object under the world root. One run is 500
// steps of 0.02 s with sleeping on; only the steps are timed, on one thread.
// N runs from 100 to 2000 boxes (1 to 20 layers), so that the growth of
// the step with N shows; the off-centre runs move each box of N = 1000 by up
// to 2 cm from its column's axis, so that the columns topple and their
// boxes tumble onto the floor. Counters (bench_physics_figures.h) at 10 s.
#include "bench/bench_our_world.h"
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_resource_services.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/world_frame_counter.h"
#include "tests/physics/physics_scene_builder.h"

#ifdef VARNOK_WITH_BULLET
#include "bench/bench_bullet_box.h"
#include <btBulletDynamicsCommon.h>
#endif
#include <memory>
#include <vector>

namespace {

constexpr float kHalf = 0.5f;

// How far the off-centre runs move each box from its column's axis, at most
// along x and along z, so that the columns topple.
constexpr float kOffCentre = 0.02f;

// Centre of box i: columns along x and z, then layers upwards; moved by up
// to offCentre along x and z, the same for every run.
Vector3 box_centre(int i, float offCentre) {
    int column = i % 100;
    int layer = i / 100;
    unsigned h = unsigned(i + 1) * 2654435761u;
    h ^= h >> 13;
    h *= 2246822519u;
    float dx = offCentre * (float((h >> 8) & 1023u) / 511.5f - 1.0f);
    float dz = offCentre * (float((h >> 18) & 1023u) / 511.5f - 1.0f);
    return {(float(column % 10) - 4.5f) * 1.5f + dx, 1.0f + 1.5f * float(layer),
            (float(column / 10) - 4.5f) * 1.5f + dz};
}

RunFigures run_ours(int count, float offCentre) {
    our_world_start();
    GameInstanceResource* root = scene_world_root();
    scene_floor(root);
    BodyDefinition* box =
        phys_world->createDefinition(1.0f, SHAPE_BOX, kHalf, kHalf, kHalf, nullptr);
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < count; ++i) {
        RigidBody* body = phys_world->createBody(box, box_centre(i, offCentre), nullptr);
        scene_object(root, body);
        bodies.push_back(body);
    }
    RunFigures f;
    our_world_run(f);
    for (RigidBody* body : bodies) {
        const BodyState& s = body->state();
        const float* r = s.rotation.m[1];
        note_box(f, s.position.y, lowest_corner(s.position.y, kHalf, r[0], r[1], r[2]),
                 (body->flags & RB_ASLEEP) != 0);
    }
    our_world_end(f);
    return f;
}

void Ours(benchmark::State& state) {
    run_benchmark(state, [&state] { return run_ours(int(state.range(0)), 0.0f); });
}

void OursOffCentre(benchmark::State& state) {
    run_benchmark(state, [&state] { return run_ours(int(state.range(0)), kOffCentre); });
}

#ifdef VARNOK_WITH_BULLET

// The same scene as a Bullet world; members are freed in reverse order.
struct BulletScene {
    BulletScene(int count, float offCentre) : boxShape(btVector3(kHalf, kHalf, kHalf)) {
        floorMesh.addTriangle(btVector3(-50, 0, -50), btVector3(-50, 0, 50), btVector3(50, 0, 50));
        floorMesh.addTriangle(btVector3(-50, 0, -50), btVector3(50, 0, 50), btVector3(50, 0, -50));
        floorShape = std::make_unique<btBvhTriangleMeshShape>(&floorMesh, true);
        btRigidBody::btRigidBodyConstructionInfo floorInfo(0, nullptr, floorShape.get());
        floorInfo.m_friction = 1.0f;
        floorInfo.m_restitution = 0.2f;
        floor = std::make_unique<btRigidBody>(floorInfo);
        world.addRigidBody(floor.get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < count; ++i) {
            boxes.push_back(bullet_box(boxShape, inertia, box_centre(i, offCentre)));
            world.addRigidBody(boxes.back().get());
        }
    }
    ~BulletScene() {
        for (auto& body : boxes) {
            world.removeRigidBody(body.get());
        }
        world.removeRigidBody(floor.get());
    }

    BulletWorld bullet;
    btDiscreteDynamicsWorld& world = bullet.world;
    btBoxShape boxShape;
    btTriangleMesh floorMesh;
    std::unique_ptr<btBvhTriangleMeshShape> floorShape;
    std::unique_ptr<btRigidBody> floor;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
};

RunFigures run_bullet(int count, float offCentre) {
    BulletScene scene(count, offCentre);
    RunFigures f;
    time_steps(
        f, [&scene] { scene.world.stepSimulation(kPhysicsStep, 1, kPhysicsStep); }, [] {});
    for (auto& body : scene.boxes) {
        const btTransform& t = body->getWorldTransform();
        const btVector3& row = t.getBasis().getRow(1);
        float y = t.getOrigin().y();
        note_box(f, y, lowest_corner(y, kHalf, row.x(), row.y(), row.z()),
                 body->getActivationState() == ISLAND_SLEEPING);
    }
    return f;
}

void Bullet(benchmark::State& state) {
    run_benchmark(state, [&state] { return run_bullet(int(state.range(0)), 0.0f); });
}

void BulletOffCentre(benchmark::State& state) {
    run_benchmark(state, [&state] { return run_bullet(int(state.range(0)), kOffCentre); });
}

BENCHMARK(Bullet)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BulletOffCentre)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

BENCHMARK(Ours)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(OursOffCentre)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
