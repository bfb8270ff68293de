#pragma once

#include <cstdint>

class DirectInputDevice8;

// The input layer's reader of input events, inside host/dinput. It takes the
// events the message pump handed over (host/dinput/dinput_event_queue.h), then
// the input events still waiting in SDL's queue (window events stay there for
// the pump), in their order, and builds from them what the devices read: the
// key states, the mouse button states and the program's focus; key, text and
// mouse motion events go on to every watching device. The states are built
// from events alone, never from SDL's own keyboard or mouse state: events a
// test pushes into SDL's queue do not change SDL's state.
//
// Open while a DirectInput object exists; opening starts from released keys
// and buttons and the foreground. Game thread only.

void dinput_events_open();
void dinput_events_close();

// Devices receive the events from watch until unwatch (their destruction).
void dinput_events_watch(DirectInputDevice8* device);
void dinput_events_unwatch(DirectInputDevice8* device);

// Takes every waiting event. Nothing while closed.
void dinput_events_take();

// Whether the program is in the foreground.
bool dinput_events_foreground();

// The 256 key bytes by keyboard code, and the 4 mouse button bytes (left,
// right, middle, first extra button); bit 0x80 while down.
const std::uint8_t* dinput_events_keys();
const std::uint8_t* dinput_events_mouse_buttons();
