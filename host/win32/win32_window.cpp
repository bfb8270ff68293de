/*
 * Keeps tables of window classes and live windows behind integer handles and carries out window
 * operations through SDL. Operations look the record up by handle each time, so a dead handle
 * finds nothing instead of a stale pointer. SDL window events reach their own window through
 * win32_window_handle_event, while the pump's other messages go through forward_to_window to the
 * oldest live window. Both paths end in win32_send_message, which takes the procedure from the
 * window's class. The tables have no lock, so the calls must stay on one thread.
 */
#include "host/win32/win32_window.h"

#include "host/host_sdl_video.h"
#include "host/win32/win32_window_sdl.h"

#include <SDL.h>
#include <cstring>

namespace {

constexpr int classCapacity = 16;
constexpr int windowCapacity = 8;

// Owns the class name: info.className points at the name array of the same record, so a record
// must not be copied or moved to another slot.
struct ClassRecord {
    char name[64];
    Win32WindowClass info;
};

struct WindowRecord {
    Win32Window handle; // 0: the slot is free
    SDL_Window* sdlWindow;
    int classIndex;
    std::uint32_t extendedStyle;
    bool dying; // inside win32_destroy_window
};

// Classes are only ever added, so the classIndex a window keeps stays valid for as long as the
// window lives.
ClassRecord classes[classCapacity];
int classCount = 0;
WindowRecord windows[windowCapacity];
// Grows by one for each window created, so a smaller handle is an older window. It is 0 only until
// the first creation succeeds.
Win32Window lastHandle = 0;
Win32Window focusWindow = 0;
Win32Cursor currentCursor = WIN32_IDC_ARROW;

WindowRecord* find_window(Win32Window handle) {
    // Free slots carry handle 0, so without this test a search for 0 would return a free slot as
    // if it were a window.
    if (handle == 0) {
        return nullptr;
    }
    for (WindowRecord& record : windows) {
        if (record.handle == handle) {
            return &record;
        }
    }
    return nullptr;
}

WindowRecord* find_sdl_window(std::uint32_t sdlId) {
    for (WindowRecord& record : windows) {
        // The handle is tested first because a free slot has no SDL window to ask for an id.
        if (record.handle != 0 && SDL_GetWindowID(record.sdlWindow) == sdlId) {
            return &record;
        }
    }
    return nullptr;
}

int find_class(const char* name) {
    for (int i = 0; i < classCount; ++i) {
        if (std::strcmp(classes[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}

// The message pump's window handler: the procedure of the oldest live window.
std::intptr_t forward_to_window(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    Win32Window oldest = win32_get_game_window();
    return oldest != 0 ? win32_send_message(oldest, message, wParam, lParam) : 0;
}

} // namespace

int win32_register_class(const Win32WindowClass* windowClass) {
    // The null tests come before the uses of the name. A length of 64 or more is refused because
    // the array must also hold the terminator.
    if (windowClass == nullptr || windowClass->className == nullptr ||
        windowClass->className[0] == 0 || windowClass->procedure == nullptr ||
        std::strlen(windowClass->className) >= sizeof(ClassRecord::name) ||
        find_class(windowClass->className) >= 0 || classCount == classCapacity) {
        return 0;
    }
    ClassRecord& record = classes[classCount];
    std::strcpy(record.name, windowClass->className);
    record.info = *windowClass;
    // The struct copy brought in the caller's name pointer, which may not outlive the call, so it
    // is replaced by the record's own copy. The menu name is dropped for the same reason.
    record.info.className = record.name;
    record.info.menuName = nullptr;
    // The atom is the table index plus one: the first class gets 1, and 0 stays free to mean
    // failure.
    return ++classCount;
}

Win32Window win32_create_window(std::uint32_t extendedStyle, const char* className,
                                const char* caption, std::uint32_t /*style*/, int x, int y,
                                int width, int height) {
    if (className == nullptr) {
        return 0;
    }
    int classIndex = find_class(className);
    WindowRecord* slot = nullptr;
    for (WindowRecord& record : windows) {
        if (record.handle == 0) {
            slot = &record;
            break;
        }
    }
    if (classIndex < 0 || slot == nullptr || !host_sdl_video_ready()) {
        return 0;
    }
    // The device renders into its own buffers and copies them to the window, so
    // the window's own framebuffer needs neither depth nor stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // SDL applies the GL attributes when it creates a window, so they have to be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if ((extendedStyle & WIN32_WS_EX_TOPMOST) != 0) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    SDL_Window* sdlWindow = SDL_CreateWindow(caption != nullptr ? caption : "", x, y,
                                             width < 1 ? 1 : width, height < 1 ? 1 : height, flags);
    if (sdlWindow == nullptr) {
        return 0;
    }
    // True only for the first window that is really created, so the pump's handler is installed
    // once and a failed attempt installs nothing.
    if (lastHandle == 0) {
        win32_set_window_handler(forward_to_window);
    }
    // The slot is filled only after SDL has made the window, so the failure returns above leave it
    // free.
    slot->handle = ++lastHandle;
    slot->sdlWindow = sdlWindow;
    slot->classIndex = classIndex;
    slot->extendedStyle = extendedStyle;
    slot->dying = false;
    return slot->handle;
}

int win32_show_window(Win32Window window, int command) {
    WindowRecord* record = find_window(window);
    if (record == nullptr) {
        return 0;
    }
    // Read before the command runs, since the command changes the visibility that is to be
    // reported.
    int wasVisible = (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_SHOWN) != 0 ? 1 : 0;
    switch (command) {
    case WIN32_SW_HIDE:
        SDL_HideWindow(record->sdlWindow);
        break;
    case WIN32_SW_SHOWMINIMIZED:
    case WIN32_SW_MINIMIZE:
        // Windows are created hidden, so this case and the two after it show the window before
        // changing its state.
        SDL_ShowWindow(record->sdlWindow);
        SDL_MinimizeWindow(record->sdlWindow);
        break;
    case WIN32_SW_SHOWMAXIMIZED:
        SDL_ShowWindow(record->sdlWindow);
        SDL_MaximizeWindow(record->sdlWindow);
        break;
    case WIN32_SW_RESTORE:
        SDL_ShowWindow(record->sdlWindow);
        SDL_RestoreWindow(record->sdlWindow);
        break;
    default:
        SDL_ShowWindow(record->sdlWindow);
        break;
    }
    return wasVisible;
}

Win32Window win32_set_focus(Win32Window window) {
    // Checked against the table, so a dead window is never reported as the previous focus.
    Win32Window previous = find_window(focusWindow) != nullptr ? focusWindow : 0;
    WindowRecord* record = find_window(window);
    if (record != nullptr) {
        // A hidden window is recorded as the focus but not raised.
        if ((SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_SHOWN) != 0) {
            SDL_RaiseWindow(record->sdlWindow);
        }
        focusWindow = window;
    }
    return previous;
}

Win32Window win32_get_focus() {
    return find_window(focusWindow) != nullptr ? focusWindow : 0;
}

int win32_get_client_rect(Win32Window window, Win32Rect* rect) {
    WindowRecord* record = find_window(window);
    if (record == nullptr || rect == nullptr) {
        return 0;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(record->sdlWindow, &width, &height);
    *rect = {0, 0, width, height};
    return 1;
}

// The far corner is position plus client size, without decoration: a 640 x 480 window at (100, 50)
// gives {100, 50, 740, 530}.
int win32_get_window_rect(Win32Window window, Win32Rect* rect) {
    WindowRecord* record = find_window(window);
    if (record == nullptr || rect == nullptr) {
        return 0;
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(record->sdlWindow, &x, &y);
    SDL_GetWindowSize(record->sdlWindow, &width, &height);
    *rect = {x, y, x + width, y + height};
    return 1;
}

// Compares handles, not slot positions, because slots are reused: slot 0 may hold handle 3 while
// slot 1 still holds handle 2.
Win32Window win32_get_game_window() {
    Win32Window oldest = 0;
    for (const WindowRecord& record : windows) {
        if (record.handle != 0 && (oldest == 0 || record.handle < oldest)) {
            oldest = record.handle;
        }
    }
    return oldest;
}

int win32_is_window(Win32Window window) {
    return find_window(window) != nullptr ? 1 : 0;
}

int win32_get_window_text(Win32Window window, char* text, int size) {
    WindowRecord* record = find_window(window);
    if (record == nullptr || text == nullptr || size <= 0) {
        return 0;
    }
    const char* title = SDL_GetWindowTitle(record->sdlWindow);
    int length = 0;
    // One place is kept for the terminator: "Hello" with size 4 is cut to "Hel" and gives 3, and
    // size 1 gives an empty text.
    while (title[length] != 0 && length < size - 1) {
        text[length] = title[length];
        ++length;
    }
    text[length] = 0;
    return length;
}

int win32_destroy_window(Win32Window window) {
    WindowRecord* record = find_window(window);
    // The dying test stops recursion: a procedure that destroys its window again while handling
    // WIN32_WM_DESTROY gets 0.
    if (record == nullptr || record->dying) {
        return 0;
    }
    // The procedure sees its window alive during WIN32_WM_DESTROY, so it can
    // release what it drew into the window before the window goes.
    record->dying = true;
    win32_send_message(window, WIN32_WM_DESTROY, 0, 0);
    // Looked up again after the procedure ran. The record is still there, because the dying flag
    // refused any nested destroy. Clearing it below sets the handle to 0, which frees the slot.
    record = find_window(window);
    SDL_DestroyWindow(record->sdlWindow);
    *record = WindowRecord{};
    if (focusWindow == window) {
        focusWindow = 0;
    }
    return 1;
}

Win32Result win32_send_message(Win32Window window, unsigned message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
    WindowRecord* record = find_window(window);
    if (record == nullptr) {
        return 0;
    }
    // The procedure may destroy the window, so a record pointer held across this call can end up
    // pointing at a cleared or reused slot. Look the handle up again afterwards.
    return classes[record->classIndex].info.procedure(window, message, wParam, lParam);
}

Win32Result win32_def_window_proc(Win32Window window, unsigned message, std::uintptr_t wParam,
                                  std::intptr_t /*lParam*/) {
    WindowRecord* record = find_window(window);
    if (record == nullptr) {
        return 0;
    }
    switch (message) {
    case WIN32_WM_CLOSE:
        win32_destroy_window(window);
        return 0;
    case WIN32_WM_SETCURSOR:
        win32_set_cursor(classes[record->classIndex].info.cursor);
        return 0;
    case WIN32_WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 is masked to 0xF060 and closes the
        // window.
        switch (wParam & 0xFFF0u) {
        case WIN32_SC_CLOSE:
            // Goes through the window's own procedure, so a class that handles WIN32_WM_CLOSE
            // itself can keep the window open.
            win32_send_message(window, WIN32_WM_CLOSE, 0, 0);
            break;
        case WIN32_SC_MINIMIZE:
            SDL_MinimizeWindow(record->sdlWindow);
            break;
        case WIN32_SC_MAXIMIZE:
            SDL_MaximizeWindow(record->sdlWindow);
            break;
        case WIN32_SC_RESTORE:
            SDL_RestoreWindow(record->sdlWindow);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

Win32Cursor win32_set_cursor(Win32Cursor cursor) {
    Win32Cursor previous = currentCursor;
    currentCursor = cursor;
    // The choice is remembered even without video; only the SDL call depends on it.
    if (host_sdl_video_ready()) {
        SDL_ShowCursor(cursor == WIN32_CURSOR_NONE ? SDL_DISABLE : SDL_ENABLE);
    }
    return previous;
}

Win32Cursor win32_get_cursor() {
    return currentCursor;
}

SDL_Window* win32_window_sdl(Win32Window window) {
    WindowRecord* record = find_window(window);
    return record != nullptr ? record->sdlWindow : nullptr;
}

int win32_window_handle_event(const SDL_Event* event) {
    if (event == nullptr || event->type != SDL_WINDOWEVENT) {
        return 0;
    }
    WindowRecord* record = find_sdl_window(event->window.windowID);
    if (record == nullptr) {
        return 0;
    }
    Win32Window window = record->handle;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        win32_send_message(window, WIN32_WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Set before the message is sent, so a procedure that calls win32_get_focus while handling
        // it already sees its own window.
        focusWindow = window;
        win32_send_message(window, WIN32_WM_ACTIVATEAPP, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        win32_send_message(window, WIN32_WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_ENTER:
        win32_send_message(window, WIN32_WM_SETCURSOR, window, 1);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Width goes in the low and height in the high 16 bits: 800 x 600 gives 0x02580320.
        win32_send_message(window, WIN32_WM_SIZE, 0,
                           static_cast<std::intptr_t>(
                               (static_cast<unsigned>(event->window.data1) & 0xFFFFu) |
                               ((static_cast<unsigned>(event->window.data2) & 0xFFFFu) << 16)));
        break;
    default:
        break;
    }
    // Also 1 for events of our windows that have no message here, so that the pump does not send
    // them on through its fallback.
    return 1;
}
