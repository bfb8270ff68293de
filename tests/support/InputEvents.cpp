/*
 * Feeds synthetic input to SDL in two ways. The key, text, mouse and focus functions each zero an
 * SDL_Event, fill in the fields for their kind and hand it to one shared helper that stamps and
 * queues it. The pad goes through SDL's joystick layer instead: its constructor fills a
 * description that every later attach reuses, and the setters write to the open handle, so they
 * need an attached pad. SDL applies those written values at its next joystick update, not at the
 * call.
 */
#include "tests/support/InputEvents.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

void push(SDL_Event& event) {
    event.common.timestamp = SDL_GetTicks();
    // SDL copies the event into its queue, so callers may pass a local. The result is 1 only when
    // the event was queued; 0 means an event filter dropped it, which fails the test too.
    EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

} // namespace

void push_key(SDL_Scancode scancode, bool down, SDL_Keycode key, Uint16 modifiers, bool repeat) {
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    push(event);
}

void push_text(const char* text) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    // The event holds a fixed array, so longer text is cut to leave room for the terminator.
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
    push(event);
}

void push_mouse_motion(int xrel, int yrel) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    push(event);
}

void push_mouse_button(Uint8 button, bool down) {
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    push(event);
}

void push_mouse_wheel(int y, bool flipped) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.preciseY = static_cast<float>(y);
    // Flipping changes only the direction field; y keeps the sign the caller gave.
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    push(event);
}

void push_focus(bool gained) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    push(event);
}

VirtualPad::VirtualPad(const char* padName, int axes, int buttons, int hats) {
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // The description stores just a pointer to the name, so the copy must live as long as the pad
    // for a later attach to read.
    std::snprintf(name, sizeof(name), "%s", padName);
    SDL_zero(description);
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = static_cast<Uint16>(axes);
    description.nbuttons = static_cast<Uint16>(buttons);
    description.nhats = static_cast<Uint16>(hats);
    description.name = name;
    attach();
}

VirtualPad::~VirtualPad() {
    detach();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void VirtualPad::attach() {
    if (joystick != nullptr) {
        return;
    }
    int index = SDL_JoystickAttachVirtualEx(&description);
    // A failed ASSERT returns from this function only, so the constructor still completes and
    // attached() tells whether a handle was opened.
    ASSERT_GE(index, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // SDL rests a game controller's triggers at their far end; these pads
    // rest every axis centred.
    for (int axis = 0; axis < description.naxes; ++axis) {
        setAxis(axis, 0);
    }
}

void VirtualPad::detach() {
    if (joystick == nullptr) {
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    // Device indexes shift as joysticks come and go, so the pad is found by its instance id: a pad
    // attached at index 1 moves to 0 once device 0 is gone.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
            break;
        }
    }
    SDL_JoystickClose(joystick);
    joystick = nullptr;
}

void VirtualPad::setAxis(int axis, Sint16 value) {
    EXPECT_EQ(SDL_JoystickSetVirtualAxis(joystick, axis, value), 0) << SDL_GetError();
}

void VirtualPad::setButton(int button, bool down) {
    EXPECT_EQ(SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0), 0) << SDL_GetError();
}

void VirtualPad::setHat(int hat, Uint8 bits) {
    EXPECT_EQ(SDL_JoystickSetVirtualHat(joystick, hat, bits), 0) << SDL_GetError();
}
