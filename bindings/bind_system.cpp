// The natives of the script class System: all static.
#include "bindings/bind_natives.h"

#include "net/Net_World.h"
#include "platform/sys_token.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameWorld.h"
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
    const char* text = static_cast<const char*>(sys_token_get(static_cast<int>(token), TOKEN_TEXT));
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

// The new scale takes effect at once; the answer is the scale before.
float system_time_warp(CallInfo* info) {
    float scale = 0.0f;
    info->parseParameters(nullptr, &scale);
    return world_game.setTimeScale(scale);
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
    machine->addNative("LSystem;", "timeWarp", "(F)F", system_time_warp);
    machine->addNative("LSystem;", "enableTurbo", "()V", system_enable_turbo);
    machine->addNative("LSystem;", "disableTurbo", "()V", system_disable_turbo);
    machine->addNative("LSystem;", "netHost", "()I", system_net_host);
    machine->addNative("LSystem;", "netJoin", "()I", system_net_join);
    machine->addNative("LSystem;", "netLeave", "()I", system_net_leave);
}
