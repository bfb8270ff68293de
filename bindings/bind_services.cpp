/*
 * Sets up and tears down the state the script natives share; installing starts with a removal, so
 * repeating it frees the old BindStatics before making a new one.
 */
#include "bindings/bind_services.h"

#include "bindings/bind_statics.h"
#include "bindings/register_system_natives.h"
#include "world/WorldBindings.h"
#include "world/world_volume.h"

void bind_install_services() {
    bind_remove_services();
    world_bindings.registerNatives = register_system_natives;
    bind_statics = new BindStatics;
    for (float& volume : world_volume) {
        volume = 1.0f;
    }
}

void bind_remove_services() {
    world_bindings.registerNatives = nullptr;
    // Deleting null does nothing, so removal may run before any install or twice in a row.
    delete bind_statics;
    bind_statics = nullptr;
}
