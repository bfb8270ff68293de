// Event fan-out and the control pass. One event to a game object whose eight
// notification nodes forward it to eight native objects, beside a libsigc++
// signal with eight slots doing the same work (each adds the argument to its
// receiver's sum); and a control pass over 10 000 native objects, reported per
// object.
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "world/GameRef.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/NativeInstance.h"
#include "world/world_services.h"

#include "bench/bench_world_objects.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <sigc++/sigc++.h>
#include <vector>

namespace {

constexpr int kReceivers = 8;
constexpr int kPassObjects = 10000;

// A native record that keeps the sum of the arguments it was sent.
class SumInstance : public NativeInstance {
public:
    int64_t sum = 0;
    float elapsed = 0.0f;
};

class SumType : public GameType {
public:
    NativeInstance* createInstance(ResourceRef& object, const char*) override {
        auto* record = new SumInstance;
        record->self.assign(object);
        return record;
    }
    void handleEvent(NativeInstance* record, ResourceRef*, uint32_t, int32_t argument) override {
        static_cast<SumInstance*>(record)->sum += argument;
    }
    void control(NativeInstance* record, float dt) override {
        static_cast<SumInstance*>(record)->elapsed += dt;
    }
};

// The peer's receiver: the same sum behind a slot.
struct SumSlot : public sigc::trackable {
    int64_t sum = 0;
    void handle(ResourceRef*, uint32_t, int32_t argument) { sum += argument; }
};

// A started engine and world with one native type whose objects are kept.
struct Scene {
    Resource* type = nullptr;
    std::vector<std::unique_ptr<ResourceRef>> objects;

    static Scene& get() {
        static Scene scene;
        return scene;
    }
    Scene() {
        res_engine.init();
        world_install_services();
        type = bench_new_record(UC_TGAME);
        auto* native = new SumType;
        static_cast<GameTypeResource*>(type)->data.nativeType = native;
        native->typeRef.bind(type);
        type->setLoaded(1);
    }
    ResourceRef& object() {
        objects.push_back(std::make_unique<ResourceRef>());
        bench_new_object(type, *objects.back(), "");
        auto* game = static_cast<GameInstanceResource*>(objects.back()->getResource());
        game->data.eventMask = 0xFFFFFFFFu;
        return *objects.back();
    }
};

void BM_WorldEventFanOut(benchmark::State& state) {
    Scene& scene = Scene::get();
    ResourceRef& source = scene.object();
    GameInstanceResource* record = static_cast<GameInstanceResource*>(source.getResource());
    record->data.eventMask = 0;
    for (int i = 0; i < kReceivers; ++i) {
        GameRef::addNotification(source, scene.object(), 0xFFFF, 0, 0, nullptr);
    }
    int32_t argument = 0;
    for (auto _ : state) {
        world_game.sendEvent(source, nullptr, 16, ++argument, nullptr);
    }
    benchmark::DoNotOptimize(argument);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldEventFanOut);

void BM_SigcSignalFanOut(benchmark::State& state) {
    SumSlot receivers[kReceivers];
    sigc::signal<void, ResourceRef*, uint32_t, int32_t> signal;
    for (SumSlot& receiver : receivers) {
        signal.connect(sigc::mem_fun(receiver, &SumSlot::handle));
    }
    int32_t argument = 0;
    for (auto _ : state) {
        signal.emit(nullptr, 16, ++argument);
    }
    benchmark::DoNotOptimize(receivers[0].sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SigcSignalFanOut);

// per_object: the pass's time divided among its objects, in seconds.
void BM_WorldControlPass(benchmark::State& state) {
    // The function runs once per trial of iteration counts: the list is
    // filled by the first.
    static bool filled = false;
    if (!filled) {
        Scene& scene = Scene::get();
        for (int i = 0; i < kPassObjects; ++i) {
            world_game.registerCallback(scene.object(), WORLD_PASS_CONTROL);
        }
        filled = true;
    }
    for (auto _ : state) {
        world_game.runControl(0.02f);
    }
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(kPassObjects),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldControlPass);

} // namespace

BENCHMARK_MAIN();
