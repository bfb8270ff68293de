/*
 * Fills the GlFunctions members by expanding the header's list into one SDL lookup per entry, so a
 * GL context must be current first.
 */
#include "host/d3d8/d3d8_gl_functions.h"

#include <SDL.h>

bool GlFunctions::load() {
    bool complete = true;
// The assignment stands apart from the test, so one missing entry point clears the result but does
// not stop the later lookups.
#define VARNOK_GL_LOAD(type, name)                                                                 \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                                   \
    complete = complete && name != nullptr;
    VARNOK_GL_FUNCTIONS(VARNOK_GL_LOAD)
#undef VARNOK_GL_LOAD
    return complete;
}
