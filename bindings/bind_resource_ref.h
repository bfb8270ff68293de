#pragma once

#include <cstdint>

class CallInfo;

// The run-time texture description of a file: "sourcefile NAME\r\nflags F\r\n"
// in a zeroed block of the name's length + 29 bytes (sys_alloc'd, null name
// as the empty name), which a save file stores as the texture's source.
// Result: the block's length; 0 and a null block when out of memory.
int bind_texture_description(const char* fileName, int flags, char** block);

// makeTexture(parent, file name) of ResourceRef and RenderRef, one function:
// binds this handle to a new run-time texture under parent described by the
// file (emptied when none is made); nothing without a handle.
std::intptr_t bind_make_texture(CallInfo* info);
