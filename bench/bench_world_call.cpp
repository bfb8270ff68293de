// One script call of a game object's "control" with a lag, as the control
// pass makes it (a temporary thread, the float argument, the run to the end,
// the result), beside lua_pcall of a Lua function of one number doing the
// same work: both add the lag to a total.
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_fields.h"
#include "world/GameWorld.h"
#include "world/world_call_method.h"
#include "world/world_services.h"

#include "bench/bench_records.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <lua.hpp>

namespace {

constexpr double kLag = 0.02;

// A started engine, world and machine on the built package (whose folder is
// the working folder), and one game object of the script type Ticker. It
// lives until the program ends.
struct Scene {
    GameInstanceData* data = nullptr;

    static Scene& get() {
        static Scene scene;
        return scene;
    }
    Scene() {
        std::filesystem::current_path(VARNOK_BENCH_WORLD_CALL);
        res_engine.init();
        world_install_services();
        auto* machine = new JavaMachine;
        machine->bootstrap();
        world_game.machine = machine;
        Class* ticker = machine->lookupClass(nullptr, "Ticker");
        Resource* type = bench_new_record(UC_TGAME);
        static_cast<GameTypeResource*>(type)->data.scriptClass = ticker;
        type->setLoaded(1);
        auto* object = static_cast<GameInstanceResource*>(bench_new_record(UC_IGAME));
        object->markLoaded();
        object->data.gameType.bind(type);
        object->data.scriptObject = ticker != nullptr ? ticker->newInstance() : nullptr;
        data = &object->data;
    }
};

void BM_WorldCallMethod(benchmark::State& state) {
    Scene& scene = Scene::get();
    if (scene.data->scriptObject == nullptr) {
        state.SkipWithError("no Ticker class in the package");
        return;
    }
    for (auto _ : state) {
        world_call_method(scene.data, "control", WORLD_ARG_FLOAT, kLag, WORLD_ARG_END);
    }
    benchmark::DoNotOptimize(vm_get_float_field(scene.data->scriptObject, "elapsed"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldCallMethod);

void BM_LuaPcall(benchmark::State& state) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_dostring(lua, "elapsed = 0\n"
                           "function control(dt) elapsed = elapsed + dt end\n") != LUA_OK) {
        state.SkipWithError("the Lua function did not load");
        lua_close(lua);
        return;
    }
    for (auto _ : state) {
        lua_getglobal(lua, "control");
        lua_pushnumber(lua, kLag);
        lua_pcall(lua, 1, 0, 0);
    }
    lua_getglobal(lua, "elapsed");
    benchmark::DoNotOptimize(lua_tonumber(lua, -1));
    lua_close(lua);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuaPcall);

} // namespace

BENCHMARK_MAIN();
