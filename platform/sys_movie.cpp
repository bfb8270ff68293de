#include "platform/sys_movie.h"

void sys_play_movie(const char* name) {
    (void)name;
}
