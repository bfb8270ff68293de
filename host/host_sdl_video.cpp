#include "host/host_sdl_video.h"

#include <SDL.h>

bool host_sdl_video_ready() {
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state == 0) {
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        state = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
        // One load of the OpenGL library held for the whole run: SDL would
        // otherwise unload it with the last OpenGL window and load it afresh
        // for the next, leaving the driver's state of each round behind.
        if (state == 1) {
            SDL_GL_LoadLibrary(nullptr);
        }
    }
    return state == 1;
}
