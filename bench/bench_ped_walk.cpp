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
#include "bench/bench_records.h"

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
void walk_place(int i, int frame, float* x, float* z, float* yaw) {
    float angle = static_cast<float>(frame) * kStep * 0.1f + static_cast<float>(i);
    *x = static_cast<float>(i % 25) * 4.0f + std::cos(angle);
    *z = static_cast<float>(i / 25) * 4.0f + std::sin(angle);
    *yaw = angle;
}

// A started engine, physics and world with the ped type loaded and its
// peds made; the look names a run-time object render type.
struct Scene {
    static Scene& get() {
        static Scene scene;
        return scene;
    }
    Scene() {
        res_engine.init();
        phys_world->init();
        world_install_services();
        text = static_cast<char*>(sys_alloc(static_cast<int>(sizeof(kDescriptor))));
        std::memcpy(text, kDescriptor, sizeof(kDescriptor));
        char creation[48];
        sys_snprintf(creation, static_cast<int>(sizeof(creation)), "- %d %d",
                     sys_token_of(text, TOKEN_TEXT), static_cast<int>(sizeof(kDescriptor) - 1));
        type = bench_new_record(UC_TGAME);
        native = static_cast<PedType*>(world_make_ped_type(creation, type));
        native->typeRef.bind(type);
        static_cast<GameTypeResource*>(type)->data.nativeType = native;
        type->setLoaded(1);
        native->load();
        Resource* look = bench_new_record(UC_TROBJECT);
        look->setLoaded(1);
        native->elements[1].resource.bind(look);
        for (int i = 0; i < kPeds; ++i) {
            Resource* made = bench_new_record(UC_IGAME);
            auto* game = static_cast<GameInstanceResource*>(made);
            game->markLoaded();
            game->data.gameType.bind(type);
            objects.push_back(std::make_unique<ResourceRef>());
            objects.back()->bind(made);
            float x = 0.0f;
            float z = 0.0f;
            float yaw = 0.0f;
            walk_place(i, 0, &x, &z, &yaw);
            char params[96];
            sys_snprintf(params, static_cast<int>(sizeof(params)), "%.3f,0,%.3f,%.3f,0,0", x, z,
                         yaw);
            game->data.nativeInstance = native->createInstance(*objects.back(), params);
            records.push_back(game->data.nativeInstance);
        }
    }

    Resource* type = nullptr;
    PedType* native = nullptr;
    char* text = nullptr;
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
            float x = 0.0f;
            float z = 0.0f;
            float yaw = 0.0f;
            walk_place(i, frame, &x, &z, &yaw);
            pack.build("fffffff", static_cast<double>(x), 0.0, static_cast<double>(z),
                       static_cast<double>(yaw), 0.0, 0.0, static_cast<double>(kStep));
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
        float x = 0.0f;
        float z = 0.0f;
        float yaw = 0.0f;
        walk_place(i, 0, &x, &z, &yaw);
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &shape);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(x, 1.0f, z));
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
            float x = 0.0f;
            float z = 0.0f;
            float yaw = 0.0f;
            walk_place(i, frame, &x, &z, &yaw);
            btTransform placed;
            placed.setIdentity();
            placed.setOrigin(btVector3(x, 2.0f, z));
            placed.setRotation(btQuaternion(btVector3(0, 1, 0), yaw));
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
