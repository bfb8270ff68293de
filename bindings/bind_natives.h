#pragma once

class JavaMachine;

// The registrations of one script class each, rows in the order the class's
// natives are listed.

// System: all 25, netHost, netJoin and netLeave last.
void bind_system_natives(JavaMachine* machine);
// Thread: start, stop, isActive, getPriority, setPriority, sleep.
void bind_thread_natives(JavaMachine* machine);
// Object: wait, notify, notifyAll, toString, disableGC, enableGC.
void bind_object_natives(JavaMachine* machine);
// Math: random, sqrt, randomize.
void bind_math_natives(JavaMachine* machine);
// Input: getAxis, getDeviceName, mapAxis, setAxisSmooth, activeAxis,
// axisName, lastKey, createHotkey, deleteHotkey, checkHotkeys, flushHotkeys.
void bind_input_natives(JavaMachine* machine);
// ResourceRef: deleteNative, newNative, set twice, load, unload, destroy,
// id, getParentID, getFirstChild, getNextChild, makeTexture, cache.
void bind_resource_ref_natives(JavaMachine* machine);
// GameRef: create to getScriptInstance, then setActiveCollision.
void bind_game_ref_natives(JavaMachine* machine);
// RenderRef: create, getBoneId, setMatrix twice, makeTexture, changeTexture,
// duplicate, setColor, addAnimation.
void bind_render_ref_natives(JavaMachine* machine);
// Camera: create, destroy, getLoadDetail.
void bind_camera_natives(JavaMachine* machine);
// SfxRef: play, play with pitch, volume and flags, stop.
void bind_sfxref_natives(JavaMachine* machine);
// Viewport: create, destroy, activate, deactivate, getAspect, getWidth,
// getHeight, unproject.
void bind_viewport_natives(JavaMachine* machine);
// GameType: remNotification, addNotification twice, addTimer,
// removeAllTimers, setEventMask, clearEventMask, registerCallback,
// unregisterCallback, createNativeInstance.
void bind_game_type_natives(JavaMachine* machine);
// Text: create, changeColor, changeAlign, update, getWidthPixels.
void bind_text_natives(JavaMachine* machine);
// Integer: toString, toHexString.
void bind_integer_natives(JavaMachine* machine);
// String: finalize, token, intValue, floatValue, append, length.
void bind_string_natives(JavaMachine* machine);
// Vector3: rotate, length, normalize, rotate, the constructor from a Ypr.
void bind_vector3_natives(JavaMachine* machine);
// Ypr: the constructor from a Vector3.
void bind_ypr_natives(JavaMachine* machine);
// File: open, close, delete, copy, move, exists, write (int, float,
// ResourceRef, String), readInt, readFloat, readResID, readString.
void bind_file_natives(JavaMachine* machine);
// FindFile: first, next, close.
void bind_find_file_natives(JavaMachine* machine);
// Sound: changeMusicSet, nextTrack, prevTrack, setVolume, getVolume.
void bind_sound_natives(JavaMachine* machine);
// MouseCursor: getPickedPos, getPos.
void bind_mouse_cursor_natives(JavaMachine* machine);
