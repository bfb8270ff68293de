// The natives of the script class Object: monitors and the collector's pin.
#include "bindings/bind_natives.h"

#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"

#include <cstdint>

namespace {

Instance* self_of(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    return self;
}

// The calling thread waits on this object's monitor.
std::intptr_t object_wait(CallInfo* info) {
    if (Instance* self = self_of(info)) {
        self->wait(info->thread);
    }
    return 0;
}

// Wakes the thread that began waiting last.
std::intptr_t object_notify(CallInfo* info) {
    if (Instance* self = self_of(info)) {
        self->notify();
    }
    return 0;
}

std::intptr_t object_notify_all(CallInfo* info) {
    if (Instance* self = self_of(info)) {
        self->notifyAll();
    }
    return 0;
}

// A pinned object is never collected.
std::intptr_t object_disable_gc(CallInfo* info) {
    if (Instance* self = self_of(info)) {
        self->flags |= VM_INSTANCE_PINNED;
    }
    return 0;
}

std::intptr_t object_enable_gc(CallInfo* info) {
    if (Instance* self = self_of(info)) {
        self->flags &= ~static_cast<std::uint32_t>(VM_INSTANCE_PINNED);
    }
    return 0;
}

} // namespace

void bind_object_natives(JavaMachine* machine) {
    machine->addNative("LObject;", "wait", "()V", object_wait);
    machine->addNative("LObject;", "notify", "()V", object_notify);
    machine->addNative("LObject;", "notifyAll", "()V", object_notify_all);
    machine->addNative("LObject;", "disableGC", "()V", object_disable_gc);
    machine->addNative("LObject;", "enableGC", "()V", object_enable_gc);
}
