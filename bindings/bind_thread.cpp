// The natives of the script class Thread. A Thread object's "ptr" holds the
// token of the machine thread that runs it.
#include "bindings/bind_natives.h"

#include "platform/sys_token.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"
#include "script/runtime/vm_fields.h"

#include <cstdint>

namespace {

// The machine thread a Thread object's "ptr" names; null for none.
Thread* thread_named_by(Instance* self) {
    if (self == nullptr) {
        return nullptr;
    }
    return static_cast<Thread*>(sys_token_get(vm_get_int_field_at(self, 0), TOKEN_THREAD));
}

// Unpacks a call on a Thread object into *self. Result: the object's
// machine thread, null when "ptr" names none.
Thread* thread_of(CallInfo* info, Instance** self) {
    *self = nullptr;
    info->parseParameters(self);
    return thread_named_by(*self);
}

// Calls the object's "run" on its own thread, which the scheduler runs from
// the next tick on.
std::intptr_t thread_start(CallInfo* info) {
    Instance* self = nullptr;
    Thread* thread = thread_of(info, &self);
    if (thread == nullptr) {
        return 0;
    }
    thread->flags &= ~static_cast<std::uint32_t>(VM_THREAD_NOT_STARTED);
    thread->pushArguments(nullptr);
    if (self->callMethod(thread, "run") != 0) {
        // Nothing left to interpret (a native run, or a failed call): the
        // thread is over, as a run that reached its end would be.
        thread->flags |= VM_THREAD_FINISHED;
    }
    return 0;
}

// Stops the thread and parts it from its object; the scheduler deletes it.
std::intptr_t thread_stop(CallInfo* info) {
    Instance* self = nullptr;
    Thread* thread = thread_of(info, &self);
    if (thread == nullptr) {
        return 0;
    }
    thread->stop();
    thread->scriptInstance = nullptr;
    vm_set_int_field_at(self, 0, 0);
    return 0;
}

// The calling thread sleeps for the argument in milliseconds, whatever object
// the method was called on.
std::intptr_t thread_sleep(CallInfo* info) {
    float milliseconds = 0.0f;
    info->parseParameters(nullptr, &milliseconds);
    info->thread->sleep(milliseconds);
    return 0;
}

// No script thread counts as active.
std::intptr_t thread_is_active(CallInfo*) {
    return 0;
}

// The priority the scheduler compares with its minimum; 0 without a thread.
std::intptr_t thread_get_priority(CallInfo* info) {
    Instance* self = nullptr;
    Thread* thread = thread_of(info, &self);
    return thread != nullptr ? thread->priority : 0;
}

std::intptr_t thread_set_priority(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t priority = 0;
    info->parseParameters(&self, &priority);
    if (Thread* thread = thread_named_by(self)) {
        thread->priority = priority;
    }
    return 0;
}

} // namespace

void bind_thread_natives(JavaMachine* machine) {
    machine->addNative("LThread;", "start", "()V", thread_start);
    machine->addNative("LThread;", "stop", "()V", thread_stop);
    machine->addNative("LThread;", "isActive", "()I", thread_is_active);
    machine->addNative("LThread;", "getPriority", "()I", thread_get_priority);
    machine->addNative("LThread;", "setPriority", "(I)V", thread_set_priority);
    machine->addNative("LThread;", "sleep", "(F)V", thread_sleep);
}
