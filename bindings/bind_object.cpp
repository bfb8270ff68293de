// The natives of the script class Object: monitors, the collector's pin and
// the object's text.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/sys_text.h"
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

// The class descriptor and the object's token: "LBox;<1f>". The token
// stands for the address, so a text names one object for its whole life and
// resolves to nothing once the object is deleted.
std::intptr_t object_to_string(CallInfo* info) {
    Instance* self = self_of(info);
    if (self == nullptr) {
        return 0;
    }
    const char* name = self->getClassName();
    char text[256];
    sys_snprintf(text, static_cast<int>(sizeof(text)), "%s<%x>", name != nullptr ? name : "",
                 static_cast<unsigned>(self->token()));
    return bind_result(bind_new_string(info, text));
}

} // namespace

void bind_object_natives(JavaMachine* machine) {
    machine->addNative("LObject;", "wait", "()V", object_wait);
    machine->addNative("LObject;", "notify", "()V", object_notify);
    machine->addNative("LObject;", "notifyAll", "()V", object_notify_all);
    machine->addNative("LObject;", "toString", "()LString;", object_to_string);
    machine->addNative("LObject;", "disableGC", "()V", object_disable_gc);
    machine->addNative("LObject;", "enableGC", "()V", object_enable_gc);
}
