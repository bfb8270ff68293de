/*
 * Hands one machine pointer to a row of binders, which run in the order written, and ends with the
 * one step that works without the machine. Nothing is returned or checked between steps, so a
 * failing binder would not stop the ones after it.
 */
#include "bindings/register_system_natives.h"

#include "bindings/bind_natives.h"
#include "bindings/bind_statics.h"

void register_system_natives(JavaMachine* machine) {
    bind_system_natives(machine);
    bind_thread_natives(machine);
    bind_object_natives(machine);
    bind_math_natives(machine);
    bind_input_natives(machine);
    bind_resource_ref_natives(machine);
    bind_game_ref_natives(machine);
    bind_render_ref_natives(machine);
    bind_camera_natives(machine);
    bind_sfxref_natives(machine);
    bind_viewport_natives(machine);
    bind_game_type_natives(machine);
    bind_text_natives(machine);
    bind_integer_natives(machine);
    bind_string_natives(machine);
    bind_vector3_natives(machine);
    bind_ypr_natives(machine);
    bind_file_natives(machine);
    bind_find_file_natives(machine);
    bind_sound_natives(machine);
    bind_mouse_cursor_natives(machine);
    bind_bind_save_parents();
}
