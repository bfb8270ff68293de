#include "host/win32/win32_message_box.h"

#include "host/host_env.h"

#include <SDL.h>
#include <cerrno>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// One writev so that lines of boxes from two threads do not interleave.
void write_to_stderr(const char* caption, const char* text) {
    static const char separator[] = ": ";
    static const char lineEnd[] = "\n";
    iovec parts[4] = {
        {const_cast<char*>(caption), std::strlen(caption)},
        {const_cast<char*>(separator), 2},
        {const_cast<char*>(text), std::strlen(text)},
        {const_cast<char*>(lineEnd), 1},
    };
    while (writev(STDERR_FILENO, parts, 4) < 0 && errno == EINTR) {
    }
}

} // namespace

int win32_message_box(const char* caption, const char* text) {
    if (caption == nullptr) {
        caption = "";
    }
    if (text == nullptr) {
        text = "";
    }
    write_to_stderr(caption, text);
    if (!host_display_present()) {
        return 0;
    }
    // Callable before SDL_Init and from any thread; blocks until closed.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) != 0) {
        return -1;
    }
    return 1;
}
