#include "platform/sys_input.h"

uint32_t sys_input_frame = 0;

int sys_input_init() {
    sys_input_frame = 0;
    return 0;
}

void sys_input_poll() {
    ++sys_input_frame;
}

void sys_input_shutdown() {}
