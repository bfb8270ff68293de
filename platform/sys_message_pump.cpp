/*
 * Counts the frame, then dispatches waiting messages until the queue is empty or a quit message
 * turns up.
 */
#include "platform/sys_message_pump.h"

#include "host/win32/win32_message_pump.h"

int sys_pump_messages() {
    win32_count_frame();
    Win32Message message;
    while (win32_peek_message(&message) != 0) {
        if (message.message == WIN32_WM_QUIT) {
            return 1;
        }
        win32_dispatch_message(&message);
    }
    return 0;
}
