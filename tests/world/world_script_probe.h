#pragma once

// Real script objects for the world tests: a machine on the test package
// (the demo's system classes and the classes of tests/world/scripts, built
// by scriptpack), and a recorder that the natives of the script class Probe
// fill. A Probe reports each call the world makes to it, the method's name
// and then every argument, so the tests see what a script received; its
// getInfo answers from a table keyed by object.

#include "platform/sys_token.h"
#include "resources/ResourceRef.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/StringPool.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Variable.h"
#include "world/world_call_method.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class GameInstanceData;

struct ScriptArgument {
    int tag = 0;
    int32_t integer = 0;
    float real = 0.0f;
    Instance* object = nullptr;
};

struct ScriptCall {
    GameInstanceData* data = nullptr; // the object whose Probe was called
    std::string method;
    std::vector<ScriptArgument> arguments;
    // The thread the call ran on, and the machine's thread count then.
    std::string threadName;
    int threadPriority = 0;
    std::uint32_t threadFlags = 0;
    int threads = 0;
};

struct ScriptCallRecorder {
    std::vector<ScriptCall> calls;
    // (object data, getInfo code) -> answer; missing: 0. A hook, when set,
    // answers in the table's place.
    std::map<std::pair<GameInstanceData*, int>, int32_t> answers;
    std::function<int32_t(GameInstanceData*, int)> answerHook;
    // Each Probe's game object.
    std::map<Instance*, GameInstanceData*> owners;

    int count(const std::string& method) const {
        int n = 0;
        for (const ScriptCall& call : calls) {
            n += call.method == method ? 1 : 0;
        }
        return n;
    }
};

inline ScriptCallRecorder script_calls;

namespace probe_natives {

inline std::intptr_t enter(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t token = 0;
    info->parseParameters(&self, &token);
    ScriptCall call;
    auto found = script_calls.owners.find(self);
    call.data = found != script_calls.owners.end() ? found->second : nullptr;
    const char* text = static_cast<const char*>(sys_token_get(static_cast<int>(token), TOKEN_TEXT));
    call.method = text != nullptr ? text : "";
    call.threadName = info->thread->getName();
    call.threadPriority = info->thread->priority;
    call.threadFlags = info->thread->flags;
    for (T_ListNode* node = info->machine->threadList()->first(); node != nullptr;
         node = node->next()) {
        ++call.threads;
    }
    script_calls.calls.push_back(call);
    return 0;
}

inline void add(const ScriptArgument& argument) {
    if (!script_calls.calls.empty()) {
        script_calls.calls.back().arguments.push_back(argument);
    }
}

inline std::intptr_t arg_int(CallInfo* info) {
    ScriptArgument argument;
    argument.tag = WORLD_ARG_INT;
    info->parseParameters(nullptr, &argument.integer);
    add(argument);
    return 0;
}

inline std::intptr_t arg_float(CallInfo* info) {
    ScriptArgument argument;
    argument.tag = WORLD_ARG_FLOAT;
    info->parseParameters(nullptr, &argument.real);
    add(argument);
    return 0;
}

inline std::intptr_t arg_object(CallInfo* info) {
    ScriptArgument argument;
    argument.tag = WORLD_ARG_OBJECT;
    info->parseParameters(nullptr, &argument.object);
    add(argument);
    return 0;
}

inline std::intptr_t answer(CallInfo* info) {
    Instance* self = nullptr;
    int code = 0;
    info->parseParameters(&self, &code);
    auto owner = script_calls.owners.find(self);
    if (owner == script_calls.owners.end()) {
        return 0;
    }
    if (script_calls.answerHook) {
        return script_calls.answerHook(owner->second, code);
    }
    auto found = script_calls.answers.find({owner->second, code});
    return found != script_calls.answers.end() ? found->second : 0;
}

// The sleep and monitor wait of the system classes, as the bindings
// register them: both act on the calling thread.
inline std::intptr_t thread_sleep(CallInfo* info) {
    float milliseconds = 0.0f;
    info->parseParameters(nullptr, &milliseconds);
    info->thread->sleep(milliseconds);
    return 0;
}

inline std::intptr_t object_wait(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    if (self != nullptr) {
        self->wait(info->thread);
    }
    return 0;
}

// A String gives its pooled text back when it is finalized.
inline std::intptr_t string_finalize(CallInfo* info) {
    Instance* string = nullptr;
    info->parseParameters(&string);
    if (const char* text = info->machine->stringText(string)) {
        info->machine->strings()->setString(text, nullptr);
        info->machine->strings()->release(text);
        string->getVariableAt(0)->setInt(0);
    }
    return 0;
}

// The handle life cycle of ResourceRef, as the bindings register it: a new
// handle's token in "ptr", and that handle freed with its token.
inline std::intptr_t resource_new_native(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    if (self != nullptr) {
        self->getVariableAt(0)->setInt(sys_token_of(new ResourceRef, TOKEN_RESOURCE));
    }
    return 0;
}

inline std::intptr_t resource_delete_native(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    if (self == nullptr) {
        return 0;
    }
    Variable* pointer = self->getVariableAt(0);
    auto* handle = static_cast<ResourceRef*>(sys_token_get(pointer->getInt(), TOKEN_RESOURCE));
    if (handle != nullptr) {
        sys_token_drop(handle);
        delete handle;
    }
    pointer->setInt(0);
    return 0;
}

} // namespace probe_natives

// The built test package, copied into the working folder as "system.rpk"
// before the resource engine opens it.
inline void world_place_script_package() {
    std::filesystem::copy_file(VARNOK_WORLD_SCRIPTS, "system.rpk",
                               std::filesystem::copy_options::overwrite_existing);
}

// A machine on the placed package with the system classes loaded (GameRef
// too, which the world hands to scripts) and the test natives registered.
inline JavaMachine* world_start_script_machine() {
    auto* machine = new JavaMachine;
    machine->bootstrap();
    machine->lookupClass(nullptr, "GameRef");
    machine->addNative("LProbe;", "enter", "(LString;)V", probe_natives::enter);
    machine->addNative("LProbe;", "argInt", "(I)V", probe_natives::arg_int);
    machine->addNative("LProbe;", "argFloat", "(F)V", probe_natives::arg_float);
    machine->addNative("LProbe;", "argObject", "(LObject;)V", probe_natives::arg_object);
    machine->addNative("LProbe;", "answer", "(I)I", probe_natives::answer);
    machine->addNative("LThread;", "sleep", "(F)V", probe_natives::thread_sleep);
    machine->addNative("LObject;", "wait", "()V", probe_natives::object_wait);
    machine->addNative("LString;", "finalize", "()V", probe_natives::string_finalize);
    machine->addNative("LResourceRef;", "newNative", "()V", probe_natives::resource_new_native);
    machine->addNative("LResourceRef;", "deleteNative", "()V",
                       probe_natives::resource_delete_native);
    return machine;
}

// A new object of the named test class, pinned as a game object's script
// instance is; no constructor runs.
inline Instance* world_new_script_object(JavaMachine* machine, const char* className) {
    Class* clazz = machine->lookupClass(nullptr, className);
    if (clazz == nullptr) {
        return nullptr;
    }
    Instance* object = clazz->newInstance();
    object->flags |= VM_INSTANCE_PINNED;
    return object;
}
