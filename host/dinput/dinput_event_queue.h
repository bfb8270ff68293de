#pragma once

// The input events the message pump hands over, waiting for the input layer
// (host/dinput), which takes them at its next read of a device. The queue keeps
// events only while it is open, that is while a DirectInput object exists;
// while it is closed nothing is kept, so a program that pumps messages without
// reading input piles nothing up. An open queue grows as needed and never drops
// an event (a push fails only when memory runs out). Any thread.

union SDL_Event;

// 1 for the events the input layer reads: key presses and releases, typed
// text, mouse motion, buttons and wheel, and a window's focus gained or lost;
// 0 for every other event and for null.
int dinput_is_input_event(const SDL_Event* event);

// Opens (open 1) or closes (open 0) the queue; closing drops every waiting event.
void dinput_event_queue_set_open(int open);

// Appends a copy of the event. Result 0, 1 when the queue is closed (nothing
// kept), or -1 for a null event or no memory.
int dinput_event_queue_push(const SDL_Event* event);

// Takes the oldest event into event. Result 1, or 0 when the queue is empty.
int dinput_event_queue_pop(SDL_Event* event);

// The number of events waiting.
int dinput_event_queue_size();

// Drops every waiting event.
void dinput_event_queue_clear();
