#include "bindings/register_system_natives.h"

#include "bindings/bind_natives.h"

void register_system_natives(JavaMachine* machine) {
    bind_system_natives(machine);
    bind_thread_natives(machine);
    bind_object_natives(machine);
    bind_string_natives(machine);
}
