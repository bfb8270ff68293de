// The script machine beside Lua 5.4 (embedded) and a Java runtime in
// interpreted mode (java -Xint, a child process whose time is taken less
// that of an empty main, each the fastest of five runs) on the same six
// programs: recursive calls, nested integer loops, String building, a linked
// list, float field updates and calls through an override. Ours runs in-process as vmrun runs a
// program, from a package compiled once before the benchmarks. Every side's output must equal ours
// before it is timed. One run each.
#include "host/host_log_sink.h"
#include "resources/ResourceEngine.h"
#include "script/runtime/JavaMachine.h"
#include "tools/vmrun/VmrunGameType.h"
#include "tools/vmrun/vmrun_session.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Program {
    const char* className;
    const char* luaFile;
};

const Program kPrograms[] = {
    {"Fib", "fib.lua"},           {"XorLoops", "xorloops.lua"},       {"Concat", "concat.lua"},
    {"ListWalk", "listwalk.lua"}, {"FloatFields", "floatfields.lua"}, {"Override", "override.lua"},
};

// Where the package and the Java classes are built, once.
struct Setup {
    fs::path work;
    fs::path classes;
    std::string failure;
    double emptyJava = 0.0; // seconds of a Java run of the empty main
};

Setup& setup() {
    static Setup state;
    return state;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void append_text(const char* text, void* context) {
    static_cast<std::string*>(context)->append(text);
}

// One run of ours as vmrun makes it: a fresh resource engine and machine on
// the built package; only the run of main is timed.
double run_ours(const char* className, std::string* output) {
    std::error_code failure;
    fs::current_path(setup().work, failure);
    output->clear();
    host_log_set_sink("Script log", append_text, output);
    res_engine.init();
    vmrun_game_types_install();
    vmrun_game_types_load("system.rpk");
    JavaMachine* machine = vmrun_machine();
    Clock::time_point start = Clock::now();
    if (vmrun_start_main(machine, className) == 0) {
        vmrun_until_idle(machine);
    }
    double elapsed = seconds_since(start);
    host_log_set_sink("Script log", nullptr, nullptr);
    vmrun_finish(machine);
    res_engine.deinit();
    vmrun_game_types_remove();
    return elapsed;
}

int lua_out_print(lua_State* state) {
    auto* output = static_cast<std::string*>(lua_touserdata(state, lua_upvalueindex(1)));
    if (lua_isinteger(state, 1)) {
        output->append(std::to_string(lua_tointeger(state, 1)));
    } else {
        output->append(luaL_checkstring(state, 1));
    }
    output->append("\n");
    return 0;
}

// One run of the Lua program (loaded before the clock starts); negative when
// it failed, with the message in output.
double run_lua(const char* file, std::string* output) {
    output->clear();
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    lua_pushlightuserdata(state, output);
    lua_pushcclosure(state, lua_out_print, 1);
    lua_setglobal(state, "out_print");
    std::string path = (fs::path(VARNOK_BENCH_SCRIPTS) / file).string();
    double elapsed = -1.0;
    if (luaL_loadfile(state, path.c_str()) == LUA_OK) {
        Clock::time_point start = Clock::now();
        if (lua_pcall(state, 0, 0, 0) == LUA_OK) {
            elapsed = seconds_since(start);
        }
    }
    if (elapsed < 0.0) {
        *output = lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "lua failed";
    }
    lua_close(state);
    return elapsed;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Child processes whose fastest run counts: the start-up of a Java runtime
// varies by tens of milliseconds from one run to the next.
constexpr int kJavaRuns = 5;

// One run of the class on java -Xint, the whole child process timed.
double run_java_once(const char* className, std::string* output) {
    fs::path out = setup().work / "java.out";
    std::string command = "java -Xint -cp '" + setup().classes.string() + "' " + className +
                          " > '" + out.string() + "'";
    Clock::time_point start = Clock::now();
    int status = std::system(command.c_str());
    double elapsed = seconds_since(start);
    *output = read_file(out);
    return status == 0 ? elapsed : -1.0;
}

// The fastest of kJavaRuns runs; negative when one failed.
double run_java(const char* className, std::string* output) {
    double best = -1.0;
    for (int run = 0; run < kJavaRuns; ++run) {
        double elapsed = run_java_once(className, output);
        if (elapsed < 0.0) {
            return -1.0;
        }
        best = best < 0.0 || elapsed < best ? elapsed : best;
    }
    return best;
}

// Builds the package of the programs and compiles their Java side.
void prepare() {
    Setup& state = setup();
    std::error_code failure;
    state.work = fs::temp_directory_path() / "varnok_bench_script";
    fs::remove_all(state.work, failure);
    fs::path sources = state.work / "sources";
    fs::create_directories(sources, failure);
    fs::path scripts = VARNOK_BENCH_SCRIPTS;
    fs::path twins = fs::path(VARNOK_CORPUS) / "twin";
    for (const fs::directory_entry& file : fs::directory_iterator(scripts, failure)) {
        if (file.path().extension() == ".java") {
            fs::copy_file(file.path(), sources / file.path().filename(), failure);
        }
    }
    fs::copy_file(twins / "script" / "Out.java", sources / "Out.java", failure);
    std::string message;
    if (vmrun_build_package(sources.string(), (state.work / "package").string(), &message) < 0) {
        state.failure = "package build: " + message;
        return;
    }
    state.work = state.work / "package";
    state.classes = state.work.parent_path() / "classes";
    std::string command = "javac -nowarn -d '" + state.classes.string() + "' " + scripts.string() +
                          "/*.java '" + (twins / "java" / "Out.java").string() + "'";
    if (std::system(command.c_str()) != 0) {
        state.failure = "javac failed";
        return;
    }
    std::string ignored;
    state.emptyJava = run_java("Empty", &ignored);
    if (state.emptyJava < 0.0) {
        state.failure = "java failed";
    }
}

void BM_Script_Ours(benchmark::State& state, const Program& program) {
    if (!setup().failure.empty()) {
        state.SkipWithError(setup().failure.c_str());
        return;
    }
    std::string output;
    for (auto _ : state) {
        state.SetIterationTime(run_ours(program.className, &output));
    }
    std::string label = output.substr(0, 24);
    for (char& c : label) {
        c = c == '\n' ? ' ' : c;
    }
    state.SetLabel(label);
}

void BM_Script_Lua(benchmark::State& state, const Program& program) {
    std::string ours;
    std::string output;
    run_ours(program.className, &ours);
    for (auto _ : state) {
        double elapsed = run_lua(program.luaFile, &output);
        if (elapsed < 0.0 || output != ours) {
            state.SkipWithError(("output differs: " + output.substr(0, 60)).c_str());
            break;
        }
        state.SetIterationTime(elapsed);
    }
}

void BM_Script_JavaXint(benchmark::State& state, const Program& program) {
    if (!setup().failure.empty()) {
        state.SkipWithError(setup().failure.c_str());
        return;
    }
    std::string ours;
    std::string output;
    run_ours(program.className, &ours);
    for (auto _ : state) {
        double elapsed = run_java(program.className, &output);
        if (elapsed < 0.0 || output != ours) {
            state.SkipWithError(("output differs: " + output.substr(0, 60)).c_str());
            break;
        }
        double less = elapsed - setup().emptyJava;
        state.SetIterationTime(less > 0.0 ? less : 0.0);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    prepare();
    for (const Program& program : kPrograms) {
        std::string name = program.className;
        benchmark::RegisterBenchmark(("BM_Script_Ours/" + name).c_str(), BM_Script_Ours, program)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Script_Lua/" + name).c_str(), BM_Script_Lua, program)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Script_JavaXint/" + name).c_str(), BM_Script_JavaXint,
                                     program)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
