// The default bindings a "device" command installs: by the device's name,
// the keyboard with the mouse after it, three known pads or the generic pad
// table.
#include "platform/sys_input.h"
#include "platform/sys_text.h"
#include "world/types/PlayerInstance.h"
#include "world/world_config.h"

namespace {

// A binding of control to axis with input range 0..1 (dz..1 when deadZone
// is set) and output range 0..out.
struct Binding {
    int axis;
    int control;
    // The sign gives the direction, so two controls can share an axis: KEY_UP drives axis 2
    // towards 1 and KEY_DOWN drives it towards -1.
    float out;
    // Only a flag; the dead zone's size is handed to bind_all, so one table serves whatever value
    // is configured.
    bool deadZone;
};

// The smoothing of one axis: dead zone, centre, reverse and follow rates.
struct Smoothing {
    int axis;
    // Passed to setAxisSmooth by position, so the order matters: {0.1, 0.3, 0.35, 0.2} is dead
    // zone 0.1, centre 0.3, reverse 0.35 and follow 0.2.
    float rates[4];
};

struct PadTable {
    // Null in GENERIC_PAD, which is kept out of PADS so that the name comparison never meets it.
    const char* name;
    const Binding* bindings;
    // Kept beside the pointer because the array's length is lost once it is stored as a pointer.
    int count;
};

// Scan codes of the keyboard bindings.
enum Key : int {
    // The enum is unscoped so that a key converts to the int control of a Binding without a cast.
    KEY_ESCAPE = 1,
    KEY_BACKSPACE = 14,
    KEY_TAB = 15,
    KEY_Q = 16,
    KEY_W = 17,
    KEY_Y = 21,
    KEY_U = 22,
    KEY_RETURN = 28,
    KEY_A = 30,
    KEY_D = 32,
    KEY_F = 33,
    KEY_H = 35,
    KEY_K = 37,
    KEY_Z = 44,
    KEY_X = 45,
    KEY_V = 47,
    KEY_B = 48,
    KEY_N = 49,
    KEY_SPACE = 57,
    KEY_F1 = 59,
    KEY_F2 = 60,
    KEY_F3 = 61,
    KEY_F4 = 62,
    KEY_F5 = 63,
    KEY_F7 = 65,
    KEY_F8 = 66,
    KEY_UP = 200,
    KEY_LEFT = 203,
    KEY_RIGHT = 205,
    KEY_DOWN = 208,
};

// Axes 45 and 46 are fed by the mouse buttons in keyboard_and_mouse, not by a key. An axis missing
// from this list, such as 15, gets no smoothing call.
constexpr Smoothing KEYBOARD_SMOOTHING[] = {
    {2, {0.1f, 0.3f, 0.35f, 0.2f}},  {1, {0.1f, 0.2f, 0.45f, 0.15f}},
    {6, {0.1f, 0.3f, 0.25f, 0.2f}},  {4, {0.1f, 0.3f, 0.25f, 0.2f}},
    {5, {0.1f, 0.3f, 0.25f, 0.2f}},  {28, {0.1f, 0.9f, 0.45f, 0.2f}},
    {29, {0.1f, 0.9f, 0.45f, 0.2f}}, {48, {0.1f, 0.9f, 0.45f, 0.2f}},
    {45, {0.1f, 1.0f, 1.0f, 1.0f}},  {46, {0.1f, 1.0f, 1.0f, 1.0f}},
};

// A key may drive several axes: KEY_UP feeds 2, 28 and 15. KEY_F and KEY_V show two uses of one
// pair: on axis 50 they pull opposite ways, while on axis 49 either gives 1. KEY_F1, KEY_F5 and
// KEY_TAB feed axes 12, 13 and 27, which player_control.cpp reads for switching view, holding a
// view and the next target.
constexpr Binding KEYBOARD[] = {
    {2, KEY_UP, 1.0f, false},         {2, KEY_DOWN, -1.0f, false},   {1, KEY_LEFT, 1.0f, false},
    {1, KEY_RIGHT, -1.0f, false},     {6, KEY_W, 1.0f, false},       {6, KEY_X, -1.0f, false},
    {4, KEY_A, 1.0f, false},          {4, KEY_D, -1.0f, false},      {5, KEY_Q, 1.0f, false},
    {5, KEY_Z, -1.0f, false},         {28, KEY_UP, 1.0f, false},     {29, KEY_DOWN, 1.0f, false},
    {48, KEY_Z, 1.0f, false},         {48, KEY_SPACE, 1.0f, false},  {50, KEY_F, 1.0f, false},
    {50, KEY_V, -1.0f, false},        {49, KEY_F, 1.0f, false},      {49, KEY_V, 1.0f, false},
    {15, KEY_UP, 1.0f, false},        {15, KEY_DOWN, -1.0f, false},  {17, KEY_SPACE, 1.0f, false},
    {18, KEY_RETURN, 1.0f, false},    {36, KEY_ESCAPE, 1.0f, false}, {34, KEY_SPACE, 1.0f, false},
    {34, KEY_RETURN, 1.0f, false},    {35, KEY_ESCAPE, 1.0f, false}, {12, KEY_F1, 1.0f, false},
    {12, KEY_F2, -1.0f, false},       {13, KEY_F5, 1.0f, false},     {8, KEY_U, 0.1f, false},
    {8, KEY_N, -0.1f, false},         {7, KEY_H, 0.1f, false},       {7, KEY_K, -0.1f, false},
    {10, KEY_B, 0.1f, false},         {10, KEY_Y, -0.1f, false},     {27, KEY_TAB, 1.0f, false},
    {25, KEY_BACKSPACE, 1.0f, false}, {20, KEY_F3, 1.0f, false},     {21, KEY_F4, 1.0f, false},
    {39, KEY_F7, 1.0f, false},        {40, KEY_F8, 1.0f, false},
};

// The mouse's controls: speeds 0..2, buttons 3..6.
constexpr int MOUSE_X_SPEED = 0;
// player_control.cpp has its own copies of the X and Y numbers and unmaps the mouse by them, so
// the two files must agree.
constexpr int MOUSE_Y_SPEED = 1;
constexpr int MOUSE_Z_SPEED = 2;
constexpr int MOUSE_BUTTON_1 = 3;
constexpr int MOUSE_BUTTON_2 = 4;

// Every row takes the configured dead zone. Axis 1 is reachable from two pairs of controls, 2 and
// 3 or 23 and 21, and axis 15 likewise from 0 and 1 or 20 and 22.
constexpr Binding JOYSTICK_16[] = {
    {2, 0, 1.0f, true},    {2, 1, -1.0f, true},  {1, 2, 1.0f, true},   {1, 3, -1.0f, true},
    {1, 23, 1.0f, true},   {1, 21, -1.0f, true}, {6, 10, 1.0f, true},  {6, 8, -1.0f, true},
    {4, 6, 1.0f, true},    {4, 7, -1.0f, true},  {5, 4, 1.0f, true},   {5, 5, -1.0f, true},
    {28, 10, 1.0f, true},  {28, 4, 1.0f, true},  {29, 11, 1.0f, true}, {29, 5, 1.0f, true},
    {48, 9, 1.0f, true},   {15, 0, 1.0f, true},  {15, 1, -1.0f, true}, {15, 20, 1.0f, true},
    {15, 22, -1.0f, true}, {17, 15, 1.0f, true}, {18, 14, 1.0f, true}, {36, 19, 1.0f, true},
    {34, 10, 1.0f, true},  {35, 8, 1.0f, true},  {12, 16, 1.0f, true}, {13, 8, 1.0f, true},
    {27, 13, 1.0f, true},  {25, 20, 1.0f, true}, {20, 12, 1.0f, true}, {21, 12, 1.0f, true},
    {39, 22, 1.0f, true},
};

// Only the rows for controls 0 to 5 take the dead zone; the higher control numbers start at 0.
constexpr Binding HAMMERHEAD[] = {
    {2, 2, 1.0f, true},    {2, 3, -1.0f, true},   {1, 0, 1.0f, true},    {1, 1, -1.0f, true},
    {6, 11, 1.0f, false},  {6, 9, -1.0f, false},  {4, 4, 1.0f, true},    {4, 5, -1.0f, true},
    {5, 6, 1.0f, false},   {5, 7, -1.0f, false},  {28, 11, 1.0f, false}, {29, 9, 1.0f, false},
    {48, 10, 1.0f, false}, {15, 2, 1.0f, true},   {15, 3, -1.0f, true},  {17, 15, 1.0f, false},
    {18, 17, 1.0f, false}, {34, 11, 1.0f, false}, {35, 9, 1.0f, false},  {12, 13, 1.0f, false},
    {13, 8, 1.0f, false},  {27, 14, 1.0f, false}, {25, 12, 1.0f, false}, {20, 16, 1.0f, false},
    {21, 16, 1.0f, false},
};

// No row takes the dead zone, so the configured value has no effect on this pad. Axes 4, 5 and 6
// have no binding here, although pad() still sets their smoothing.
constexpr Binding SIDEWINDER[] = {
    {2, 2, 1.0f, false},  {2, 3, -1.0f, false},  {1, 0, 1.0f, false},   {1, 1, -1.0f, false},
    {28, 2, 1.0f, false}, {28, 4, 1.0f, false},  {29, 3, 1.0f, false},  {29, 5, 1.0f, false},
    {48, 6, 1.0f, false}, {15, 2, 1.0f, false},  {15, 3, -1.0f, false}, {17, 11, 1.0f, false},
    {18, 9, 1.0f, false}, {36, 13, 1.0f, false}, {34, 4, 1.0f, false},  {34, 12, 1.0f, false},
    {35, 7, 1.0f, false}, {12, 12, 1.0f, false}, {13, 7, 1.0f, false},  {27, 10, 1.0f, false},
    {25, 8, 1.0f, false}, {20, 12, 1.0f, false}, {21, 12, 1.0f, false},
};

// Every other pad, the "DUALSHOCK" pad among them (its own table would name
// controls no device has).
constexpr Binding GENERIC[] = {
    {2, 2, 1.0f, true},   {2, 3, -1.0f, true},  {1, 0, 1.0f, true},   {1, 1, -1.0f, true},
    {28, 2, 1.0f, true},  {29, 3, 1.0f, true},  {50, 4, 1.0f, false}, {50, 5, -1.0f, false},
    {49, 4, 1.0f, false}, {49, 5, 1.0f, false}, {15, 2, 1.0f, true},  {15, 3, -1.0f, true},
    {17, 4, 1.0f, false}, {18, 5, 1.0f, false}, {34, 4, 1.0f, false}, {35, 5, 1.0f, false},
};

// Taking the array by reference keeps its length in the type, so the counts follow the tables when
// rows are added; a plain pointer would not compile.
template <int N>
constexpr int count_of(const Binding (&)[N]) {
    return N;
}

// A pad with its own table needs a row here, under the name the device reports; otherwise it gets
// the generic table.
constexpr PadTable PADS[] = {
    {"4 axis 16 button joystick", JOYSTICK_16, count_of(JOYSTICK_16)},
    {"InterAct SV-262 HammerHead Fx", HAMMERHEAD, count_of(HAMMERHEAD)},
    {"Microsoft SideWinder game pad", SIDEWINDER, count_of(SIDEWINDER)},
};
// GENERIC has no rows for axes 12, 13 and 27, so these bindings offer no view switch, held view or
// next target.
constexpr PadTable GENERIC_PAD = {nullptr, GENERIC, count_of(GENERIC)};

// The same axes as in KEYBOARD_SMOOTHING, less 45 and 46, which belong to the mouse buttons.
constexpr int PAD_SMOOTHED[] = {2, 1, 6, 4, 5, 28, 29, 48};

void bind_all(AxisMap& controls, int device, const Binding* bindings, int count, float dz) {
    for (int i = 0; i < count; ++i) {
        const Binding& b = bindings[i];
        // With dz 0.2, the row {2, 3, -1.0f, true} maps control 3 from 0.2..1 to 0..-1 on axis 2;
        // without the flag the input range would be 0..1.
        controls.mapAxis(b.axis, device, b.control, b.deadZone ? dz : 0.0f, 1.0f, 0.0f, b.out);
    }
}

void keyboard_and_mouse(AxisMap& controls, int keyboard) {
    for (const Smoothing& s : KEYBOARD_SMOOTHING) {
        controls.setAxisSmooth(s.axis, s.rates[0], s.rates[1], s.rates[2], s.rates[3]);
    }
    bind_all(controls, keyboard, KEYBOARD, count_of(KEYBOARD), 0.0f);
    // The mouse is taken to be the device right after the keyboard, as mouse_look in
    // player_control.cpp also assumes: keyboard 0 means mouse 1.
    int mouse = keyboard + 1;
    // Axes 42 and 43 are where the mouse's speed goes at rest. mouse_look moves it to 7 and 8
    // while axis 41 is held and later restores these two bindings with the same ranges, so a
    // change here is needed there as well.
    controls.mapAxis(42, mouse, MOUSE_X_SPEED, -1.0f, 1.0f, -1.0f, 1.0f);
    controls.mapAxis(43, mouse, MOUSE_Y_SPEED, -1.0f, 1.0f, -1.0f, 1.0f);
    // The output range is reversed and scaled down: an input of 10 gives -1 and -10 gives 1.
    controls.mapAxis(10, mouse, MOUSE_Z_SPEED, -10.0f, 10.0f, 1.0f, -1.0f);
    controls.mapAxis(45, mouse, MOUSE_BUTTON_1, 0.0f, 1.0f, 0.0f, 1.0f);
    controls.mapAxis(46, mouse, MOUSE_BUTTON_2, 0.0f, 1.0f, 0.0f, 1.0f);
    // Button 2 feeds both axis 46 and axis 41, so holding it is also what triggers mouse_look.
    controls.mapAxis(41, mouse, MOUSE_BUTTON_2, 0.0f, 1.0f, 0.0f, 1.0f);
}

void pad(AxisMap& controls, int device, const PadTable& table) {
    for (int axis : PAD_SMOOTHED) {
        controls.setAxisSmooth(axis, 0.1f, 0.3f, 0.25f, 0.2f);
    }
    // Read on each call, so a changed setting reaches the bindings the next time a pad is mapped.
    float dz = GetConfigDataFloat("controller_deadzone");
    bind_all(controls, device, table.bindings, table.count, dz);
}

} // namespace

// Picks the table by the device's name and adds its bindings to controls without clearing the map
// first. A device without a name leaves the map untouched.
void PlayerInstance::addDeviceMapping(AxisMap& controls, int device) {
    const char* name = sys_input_device_name(device);
    if (name == nullptr) {
        return;
    }
    if (sys_strcmp_case(name, "SysKeyboard", true) == 0) {
        keyboard_and_mouse(controls, device);
        return;
    }
    for (const PadTable& table : PADS) {
        if (sys_strcmp_case(name, table.name, true) == 0) {
            pad(controls, device, table);
            return;
        }
    }
    pad(controls, device, GENERIC_PAD);
}
