#include "platform/sys_debug_text.h"

void sys_post_debug_text(const char* text) {
    // No window takes debug text; the text is dropped here.
    static_cast<void>(text);
}
