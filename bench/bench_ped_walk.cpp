// Pedestrians walking: 500 "ped" objects (a 70 kg box body and a look) moved
// once a frame as the pedestrian manager moves them, through reCreate with
// the pack "fffffff" (the walked distance added, the walk clip's time set
// when the look has one, the body placed with PhysicsRef::setMatrix and its
// world-tree refit); beside Bullet moving 500 kinematic box bodies with
// setWorldTransform and updateAabbs. Reported per frame.
#include "physics/PhysicsWorld.h"
#include "platform/ArgPack.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "world/types/PedType.h"
#include "world/world_services.h"

#include "bench/bench_bullet_box.h"
#include "bench/bench_world_objects.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kPeds = 500;
// A frame's step along each ped's walk.
constexpr float kStep = 0.03f;

const char kDescriptor[] = "body 0 1 0 0 0 0 70 box 0.3 1 0.3\n"
                           "render 0x1 0 0 0 0 0 0\n";

// The place of ped i after frame steps: round a circle of its own.
struct Place {
    float x;
    float z;
    float yaw;
};
Place walk_place(int i, int frame) {
    float angle = static_cast<float>(frame) * kStep * 0.1f + static_cast<float>(i);
    return {static_cast<float>(i % 25) * 4.0f + std::cos(angle),
            static_cast<float>(i / 25) * 4.0f + std::sin(angle), angle};
}

// A started engine, physics and world with the ped type loaded and its
// peds made; the look names a run-time object render type.
struct Scene {
    static Scene& get() {
        static Scene scene;
        return scene;
    }
    Scene() {
        native = static_cast<PedType*>(bench_object_world(
            world_make_ped_type, kDescriptor, static_cast<int>(sizeof(kDescriptor)), 1, &type));
        for (int i = 0; i < kPeds; ++i) {
            Place place = walk_place(i, 0);
            char params[96];
            sys_snprintf(params, static_cast<int>(sizeof(params)), "%.3f,0,%.3f,%.3f,0,0", place.x,
                         place.z, place.yaw);
            objects.push_back(std::make_unique<ResourceRef>());
            records.push_back(bench_new_object(type, *objects.back(), params));
        }
    }

    Resource* type = nullptr;
    PedType* native = nullptr;
    std::vector<std::unique_ptr<ResourceRef>> objects;
    std::vector<NativeInstance*> records;
};

// per_frame: every ped moved once, in seconds.
void BM_PedWalk(benchmark::State& state) {
    Scene& scene = Scene::get();
    ArgPack pack;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kPeds; ++i) {
            Place place = walk_place(i, frame);
            pack.build("fffffff", static_cast<double>(place.x), 0.0, static_cast<double>(place.z),
                       static_cast<double>(place.yaw), 0.0, 0.0, static_cast<double>(kStep));
            scene.native->reCreate(scene.records[static_cast<size_t>(i)], &pack);
        }
    }
    benchmark::DoNotOptimize(scene.records[0]);
    state.counters["per_frame"] = benchmark::Counter(
        1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PedWalk)->Unit(benchmark::kMicrosecond);

void BM_BulletKinematicWalk(benchmark::State& state) {
    BulletWorld bullet;
    btBoxShape shape(btVector3(0.3f, 1.0f, 0.3f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kPeds; ++i) {
        Place place = walk_place(i, 0);
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &shape);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(place.x, 1.0f, place.z));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* body = bodies.back().get();
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
        bullet.world.addRigidBody(body);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kPeds; ++i) {
            Place place = walk_place(i, frame);
            btTransform placed;
            placed.setIdentity();
            placed.setOrigin(btVector3(place.x, 2.0f, place.z));
            placed.setRotation(btQuaternion(btVector3(0, 1, 0), place.yaw));
            bodies[static_cast<size_t>(i)]->setWorldTransform(placed);
        }
        bullet.world.updateAabbs();
    }
    for (auto& body : bodies) {
        bullet.world.removeRigidBody(body.get());
    }
    state.counters["per_frame"] = benchmark::Counter(
        1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BulletKinematicWalk)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
