#include "host/host_sdl_video.h"

#include <SDL.h>

bool host_sdl_video_ready() {
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state == 0) {
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        state = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
    }
    return state == 1;
}
