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

// Unpacks a call on a Thread object into *self. Result: the object's
// machine thread, null when "ptr" names none.
Thread* thread_of(CallInfo* info, Instance** self) {
    *self = nullptr;
    info->parseParameters(self);
    if (*self == nullptr) {
        return nullptr;
    }
    return static_cast<Thread*>(sys_token_get(vm_get_int_field_at(*self, 0), TOKEN_THREAD));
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

} // namespace

void bind_thread_natives(JavaMachine* machine) {
    machine->addNative("LThread;", "start", "()V", thread_start);
    machine->addNative("LThread;", "stop", "()V", thread_stop);
    machine->addNative("LThread;", "sleep", "(F)V", thread_sleep);
}
