#include "platform/sys_sound_device.h"

int sys_sound_init() {
    return -1;
}

void sys_sound_shutdown() {}
