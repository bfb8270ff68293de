#pragma once

#include <cstdint>

class AxisMap;
class CallInfo;
class ResourceRef;

// The controller of a game object: the AxisMap its getInfo 27 names (the
// answer is a token of the kind TOKEN_AXIS_MAP). Null for a null handle and
// for an object that answers with anything else.
AxisMap* bind_controller_of(ResourceRef* object);

// The hotkey natives of the script class Input (bind_hotkeys.cpp), on the
// hotkey table of the installed bindings; without installed bindings they
// change nothing and createHotkey answers 0.
std::intptr_t input_create_hotkey(CallInfo* info);
std::intptr_t input_delete_hotkey(CallInfo* info);
std::intptr_t input_check_hotkeys(CallInfo* info);
std::intptr_t input_flush_hotkeys(CallInfo* info);
