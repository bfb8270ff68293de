#pragma once

class JavaMachine;

// Registers the natives of the system script classes with the machine, class
// by class (System, Thread, Object, Math, Input, ResourceRef, GameRef,
// RenderRef, Camera, SfxRef, Viewport, GameType, Text, Integer, String,
// Vector3, Ypr, Sound, MouseCursor) and within a class in its listed order,
// then binds the installed bindings' save-file parents to "cars\racers.rpk"
// (bind_statics.h). Called once per machine, after JavaMachine::bootstrap
// (the game world calls it from its start through world_bindings); the
// registrations last as long as the machine.
//
// Every native unpacks its call with CallInfo::parseParameters and follows
// the steps of bind_conventions.h. A native object in "ptr" (a thread, a
// pooled text, a handle) is a token: one that is 0, stale or of another kind
// names no native object, and the native then does what it does for none.
void register_system_natives(JavaMachine* machine);
