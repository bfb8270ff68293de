#pragma once

#include "host/dinput/dinput_types.h"

#include <cstdint>

class DirectInput8;
class DirectInputDevice8;

// The input device set: the keyboard, the mouse and the game controllers,
// read once per frame through the DirectInput stand-in (host/dinput), each
// control answered as a float. Device 0 is the keyboard and device 1 the mouse
// when both exist; controllers follow in the order they were found. A device
// index never moves for the run: a controller that is unplugged keeps its
// record (reading 0 everywhere) and takes it back when it is attached again
// (the same product and name); a controller attached while the game runs
// becomes the next device at the next poll, up to 16 devices in all. Game
// thread only.

// The input frame: 0 after sys_input_init, one more after every poll. Values
// read from the devices are computed at most once per input frame.
extern uint32_t sys_input_frame;

enum InputDeviceKind : int {
    INPUT_KEYBOARD = 1,
    INPUT_MOUSE = 2,
    INPUT_CONTROLLER = 3,
};

// Control codes of mice and controllers.
enum InputControlCode : int {
    INPUT_X = 2, // X, Y, Z axes; on a mouse the accumulated position
    INPUT_Y = 4,
    INPUT_Z = 8,
    INPUT_RX = 16,
    INPUT_RY = 32,
    INPUT_RZ = 64,
    INPUT_SLIDER = 128,    // + slider number (0 or 1)
    INPUT_BUTTON = 0x1000, // + button number
    INPUT_HAT_X = 0x2000,  // + hat number: -sin(angle), 0 when centred
    INPUT_HAT_Y = 0x3000,  // + hat number: cos(angle), 0 when centred
    INPUT_SPEED = 0x8000,  // | INPUT_X, INPUT_Y or INPUT_Z: mouse movement this frame
};

// One device record.
struct InputDevice {
    static constexpr int kMaxControls = 64;
    static constexpr int kKeys = 256;

    DirectInputDevice8* device;
    DinputCaps capabilities;
    int kind; // InputDeviceKind
    int buttonCount;
    int controlCount; // the keyboard: 256, one per scan code
    int hatCount;     // at most 4
    int sliderCount;  // at most 2
    // The mouse's accumulated positions and the values activeAxis remembers.
    float values[kKeys];
    int codes[kMaxControls];
    char names[kMaxControls][16];
    // The last state read, in the device's own format.
    std::uint8_t keys[kKeys];
    DinputMouseState mouse;
    DinputJoyState joystick;
    char name[64];
    // Controllers: the attachment the record holds and the product it is.
    DinputGuid instance;
    DinputGuid product;
};

class InputDeviceSet {
public:
    static constexpr int kMaxDevices = 16;

    // Opens DirectInput and the keyboard, the mouse and every attached
    // controller. DirectInput failing to start is the fatal error "Input cannot
    // be initialized." (code -1). Result 0.
    int init();
    // Releases every device and DirectInput; no device is left.
    void shutdown();
    // Reads every device once; takes newly attached controllers first.
    void poll();

    // The control's value: a key or button 1.0 while down, else 0; a
    // controller's axis (32768 - raw) / 32768; a hat -sin or cos of its angle
    // (0 centred); a mouse position its accumulated value, a mouse speed the
    // movement this frame / frame milliseconds * 0.025 within [-1, 1]. 0 for a
    // device or control out of range and a code the device does not have.
    // On the mouse, control -1 - n (n = 0 to 100) sets the sensitivity to
    // n * 0.01 and clears its accumulated values; other negative controls
    // answer 0 and change nothing.
    float getAxis(int device, int control);
    // The control's name into text (size bytes, cut to fit): the key name on
    // the keyboard ("?" for a code without one), the control's name on mice
    // and controllers. 0, or -1 with an empty text for a bad device or control.
    int axisName(int device, int control, char* text, int size);
    // The one control being moved or pressed, for the binding menus: each
    // control but the mouse speeds counts as active at a value of 0.25 or more,
    // between -0.75 and -0.25, or of -0.75 or less when it was above -0.25 at
    // the last call. Result: the control when exactly one is active, else -1
    // (also for a bad device).
    int activeAxis(int device);
    // One buffered keyboard event: for a press, scan code | character << 16;
    // 0 for a release or when none waits.
    int lastKey();
    // 1 when keyboard control reads above 0.1, else 0.
    int isControlDown(int control);
    // The device's name, or null for a bad index.
    const char* getDeviceName(int device);
    // Appends a control (its name cut to 15 characters); nothing when the
    // device holds 64 controls already.
    static void addControl(InputDevice* device, const char* name, int code);

    InputDevice devices[kMaxDevices];
    int count;
    DirectInput8* input;
    float sensitivity;    // of the mouse's positions; 0.5 at start
    double lastReadingMs; // the clock at the last poll
    float frameMs;        // the length of the last input frame

private:
    void addKeyboard();
    void addMouse();
    // Opens the controller into record (a new one, or one it takes back).
    bool openController(const DinputDeviceInstance& instance, InputDevice* record);
    // Takes newly attached controllers.
    void takeControllers();
    static int considerController(const DinputDeviceInstance* instance, void* context);
    void readKeyboard(InputDevice* record);
    void readMouse(InputDevice* record);
    void readController(InputDevice* record);
};

// The one device set.
extern InputDeviceSet sys_input_devices;

// InputDeviceSet::init, then the input frame 0. Result 0.
int sys_input_init();
// InputDeviceSet::poll, then the input frame advances.
void sys_input_poll();
// InputDeviceSet::shutdown.
void sys_input_shutdown();
// InputDeviceSet::getDeviceName.
const char* sys_input_device_name(int device);
