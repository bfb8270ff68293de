// The natives of the script class System: all static. The rendering, package
// and array natives are in bind_system_*.cpp.
#include "bindings/bind_system.h"

#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "net/Net_World.h"
#include "physics/PhysicsWorld.h"
#include "platform/sys_clock.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameWorld.h"
#include "world/world_main.h"
#include "world/world_quit.h"

#include <cstdint>

namespace {

// The main loop ends after the frame in progress.
std::intptr_t system_exit(CallInfo*) {
    world_quit_flag = 1;
    return 0;
}

// The text and a line break on the "Script log" channel; a null String (or
// one whose text is gone) writes "<null>".
std::intptr_t system_log(CallInfo* info) {
    std::uintptr_t token = 0;
    info->parseParameters(nullptr, &token);
    const char* text = bind_text_of(token);
    LogChannel& channel = info->machine->scriptLog();
    channel.write(text != nullptr ? text : "<null>");
    channel.write("\n");
    return 0;
}

std::intptr_t system_gc(CallInfo* info) {
    return info->machine->gc();
}

std::intptr_t system_run_finalization(CallInfo* info) {
    return info->machine->runFinalization();
}

// analyze: the argument is unpacked and nothing else happens. One function
// serves the int and the float form.
std::intptr_t system_analyze_object(CallInfo* info) {
    Instance* object = nullptr;
    info->parseParameters(nullptr, &object);
    return 0;
}

std::intptr_t system_analyze_number(CallInfo* info) {
    std::int32_t bits = 0;
    info->parseParameters(nullptr, &bits);
    return 0;
}

// Seconds since the clock started.
float system_current_time(CallInfo*) {
    return static_cast<float>(sys_time_ms() * 0.001);
}

// The physics time in seconds: the sum of the steps that ran.
float system_sim_time(CallInfo*) {
    return phys_world->time;
}

// The new scale takes effect at once; the answer is the scale before.
float system_time_warp(CallInfo* info) {
    float scale = 0.0f;
    info->parseParameters(nullptr, &scale);
    return world_game.setTimeScale(scale);
}

std::intptr_t system_build_number(CallInfo*) {
    return WORLD_BUILD_NUMBER;
}

// The machine's script time slice per frame, milliseconds.
std::intptr_t system_enable_turbo(CallInfo* info) {
    info->machine->scriptTimeSlice = 18.0f;
    return 0;
}

std::intptr_t system_disable_turbo(CallInfo* info) {
    info->machine->scriptTimeSlice = 5.0f;
    return 0;
}

// The session state the next network tick works towards: host and join
// start the session at once when none exists.
std::intptr_t system_net_host(CallInfo*) {
    net_world.host();
    return 1;
}

std::intptr_t system_net_join(CallInfo*) {
    net_world.join();
    return 1;
}

std::intptr_t system_net_leave(CallInfo*) {
    net_world.leave();
    return 1;
}

} // namespace

void bind_system_natives(JavaMachine* machine) {
    machine->addNative("LSystem;", "exit", "()V", system_exit);
    machine->addNative("LSystem;", "log", "(LString;)V", system_log);
    machine->addNative("LSystem;", "gc", "()I", system_gc);
    machine->addNative("LSystem;", "runFinalization", "()I", system_run_finalization);
    machine->addNative("LSystem;", "analyze", "(LObject;)V", system_analyze_object);
    machine->addNative("LSystem;", "analyze", "(I)V", system_analyze_number);
    machine->addNative("LSystem;", "analyze", "(F)V", system_analyze_number);
    machine->addNative("LSystem;", "arraycopy", "(LObject;ILObject;II)V", system_arraycopy);
    machine->addNative("LSystem;", "currentTime", "()F", system_current_time);
    machine->addNative("LSystem;", "simTime", "()F", system_sim_time);
    machine->addNative("LSystem;", "timeWarp", "(F)F", system_time_warp);
    machine->addNative("LSystem;", "openLib", "(LString;)I", system_open_lib);
    machine->addNative("LSystem;", "forceRendering", "()V", system_force_rendering);
    machine->addNative("LSystem;", "printScreen", "(LString;)V", system_print_screen);
    machine->addNative("LSystem;", "numDisplayModes", "()I", system_num_display_modes);
    machine->addNative("LSystem;", "currDisplayMode", "()I", system_curr_display_mode);
    machine->addNative("LSystem;", "displayModeName", "(I)LString;", system_display_mode_name);
    machine->addNative("LSystem;", "setVideoOptions", "(IFIFI)V", system_set_video_options);
    machine->addNative("LSystem;", "compileAll", "(LString;)I", system_compile_all);
    machine->addNative("LSystem;", "buildNumber", "()I", system_build_number);
    machine->addNative("LSystem;", "enableTurbo", "()V", system_enable_turbo);
    machine->addNative("LSystem;", "disableTurbo", "()V", system_disable_turbo);
    machine->addNative("LSystem;", "netHost", "()I", system_net_host);
    machine->addNative("LSystem;", "netJoin", "()I", system_net_join);
    machine->addNative("LSystem;", "netLeave", "()I", system_net_leave);
}
