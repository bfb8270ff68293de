#pragma once

#include <SDL.h>

// Queues a key event as SDL would send it for a typed key.
inline void push_key_event(Uint32 type, SDL_Keycode key, SDL_Scancode scan) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scan;
    SDL_PushEvent(&event);
}
