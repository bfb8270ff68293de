#pragma once

// What the bare GL programs beside ours in the drawing benchmarks share: a
// hidden window with a current context of the version asked, and the
// functions of a peer's list, X(result, name, arguments), as members loaded
// by name.

#include <SDL.h>

struct BenchGlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    // A hidden size x size window and a current context of that version and
    // profile, with depthBits of depth when above 0; false without a context.
    bool open(const char* title, int size, int major, int minor, int profile, int depthBits = 0) {
        window = SDL_CreateWindow(title, 0, 0, size, size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        if (depthBits > 0) {
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
        }
        context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (context == nullptr) {
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        return true;
    }

    void close() {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
};

// Over a peer's list: a member pointer for each function.
#define BENCH_GL_MEMBER(result, name, arguments) result(*name) arguments = nullptr;
// Over a peer's list, with a context current and a bool complete in scope:
// each function loaded, complete false when one is missing.
#define BENCH_GL_LOAD(result, name, arguments)                                                     \
    name = reinterpret_cast<result(*) arguments>(SDL_GL_GetProcAddress(#name));                    \
    complete = complete && name != nullptr;
