#pragma once

// The input events the message pump hands over, waiting for the input layer.
// The queue grows as needed and never drops an event (a push fails only when
// memory runs out). Any thread.

union SDL_Event;

// Appends a copy of the event. Result 0, or -1 for a null event or no memory.
int dinput_event_queue_push(const SDL_Event* event);

// Takes the oldest event into event. Result 1, or 0 when the queue is empty.
int dinput_event_queue_pop(SDL_Event* event);

// The number of events waiting.
int dinput_event_queue_size();

// Drops every waiting event.
void dinput_event_queue_clear();
