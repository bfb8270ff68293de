// Making and destroying generic objects: 1000 objects of one type (a 1 kg
// box body and a render part) created from their creation text, then
// destroyed in one flush of the world's queues; beside Bullet adding 1000
// box btRigidBody to a discrete dynamics world and removing them. Reported
// per object.
#include "physics/PhysicsWorld.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "world/GameWorld.h"
#include "world/types/ObjectType.h"
#include "world/world_services.h"

#include "bench/bench_bullet_box.h"
#include "bench/bench_world_objects.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 1000;

const char kDescriptor[] = "body 0 0.5 0 0 0 0 1 box 0.5 0.5 0.5\n"
                           "render 0x1 0 0.5 0 0 0 0\n";

// A started engine, physics and world with the object type loaded; its
// render part names a run-time object render type.
struct Scene {
    static Scene& get() {
        static Scene scene;
        return scene;
    }
    Scene() {
        native = static_cast<ObjectType*>(bench_object_world(
            world_make_object_type, kDescriptor, static_cast<int>(sizeof(kDescriptor)), 1, &type));
    }
    // One object at a place of its own.
    void spawn(int i) {
        char params[64];
        sys_snprintf(params, static_cast<int>(sizeof(params)), "%d,0,%d,0,0,0", i % 40, i / 40);
        bench_new_object(type, *objects[i], params);
    }

    Resource* type = nullptr;
    ObjectType* native = nullptr;
    std::vector<std::unique_ptr<ResourceRef>> objects;
};

// per_object: one creation and one destruction, in seconds.
void BM_ObjectSpawnAndDestroy(benchmark::State& state) {
    Scene& scene = Scene::get();
    while (scene.objects.size() < kObjects) {
        scene.objects.push_back(std::make_unique<ResourceRef>());
    }
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            scene.spawn(i);
        }
        for (auto& object : scene.objects) {
            world_game.queueDestroy(*object);
        }
        world_game.flushQueues();
    }
    benchmark::DoNotOptimize(scene.objects[0]->getResource());
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(kObjects),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjectSpawnAndDestroy)->Unit(benchmark::kMillisecond);

void BM_BulletBoxAddAndRemove(benchmark::State& state) {
    BulletWorld bullet;
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> boxes(kObjects);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            Vector3 centre = {static_cast<float>(i % 40), 0.5f, static_cast<float>(i / 40)};
            boxes[i] = bullet_box(shape, inertia, centre);
            bullet.world.addRigidBody(boxes[i].get());
        }
        for (auto& box : boxes) {
            bullet.world.removeRigidBody(box.get());
            box.reset();
        }
    }
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(kObjects),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BulletBoxAddAndRemove)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
