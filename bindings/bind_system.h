#pragma once

// The natives of the script class System that live in their own files;
// bind_system_natives registers them among the others in the class's order.
// All are static methods.

#include <cstdint>

class CallInfo;

// arraycopy (LObject;ILObject;II)V
std::intptr_t system_arraycopy(CallInfo* info);

// forceRendering ()V, printScreen (LString;)V, numDisplayModes ()I,
// currDisplayMode ()I, displayModeName (I)LString;, setVideoOptions (IFIFI)V.
std::intptr_t system_force_rendering(CallInfo* info);
std::intptr_t system_print_screen(CallInfo* info);
std::intptr_t system_num_display_modes(CallInfo* info);
std::intptr_t system_curr_display_mode(CallInfo* info);
std::intptr_t system_display_mode_name(CallInfo* info);
std::intptr_t system_set_video_options(CallInfo* info);

// openLib (LString;)I, compileAll (LString;)I.
std::intptr_t system_open_lib(CallInfo* info);
std::intptr_t system_compile_all(CallInfo* info);
