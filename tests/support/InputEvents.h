#pragma once

#include <SDL.h>

// Input as the window system would deliver it, pushed into SDL's event queue
// (SDL_PushEvent changes none of SDL's own keyboard or mouse state), and pads
// made with SDL's virtual joysticks, so the input tests need no real devices.

// A key press (down) or release.
void push_key(SDL_Scancode scancode, bool down, SDL_Keycode key = SDLK_UNKNOWN,
              Uint16 modifiers = 0, bool repeat = false);
// Typed text, as the window system sends it after a press.
void push_text(const char* text);
// Relative mouse motion.
void push_mouse_motion(int xrel, int yrel);
// A mouse button (SDL_BUTTON_LEFT, ...) pressed or released.
void push_mouse_button(Uint8 button, bool down);
// Wheel notches; flipped as SDL reports a reversed wheel.
void push_mouse_wheel(int y, bool flipped = false);
// A window of the program gaining or losing the input focus.
void push_focus(bool gained);

// A virtual pad attached for the test, with SDL's joystick subsystem held for
// its lifetime. It is attached with its axes at 0, hats centred, buttons up.
class VirtualPad {
public:
    VirtualPad(const char* name, int axes, int buttons, int hats);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return joystick != nullptr; }
    // Unplugs the pad, and plugs it in again as the same product and name.
    void detach();
    void attach();

    void setAxis(int axis, Sint16 value);
    void setButton(int button, bool down);
    void setHat(int hat, Uint8 bits);

private:
    SDL_VirtualJoystickDesc description;
    char name[256];
    SDL_Joystick* joystick = nullptr;
};
