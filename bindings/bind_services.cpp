#include "bindings/bind_services.h"

#include "bindings/register_system_natives.h"
#include "world/WorldBindings.h"

void bind_install_services() {
    world_bindings.registerNatives = register_system_natives;
}

void bind_remove_services() {
    world_bindings.registerNatives = nullptr;
}
