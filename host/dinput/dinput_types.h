#pragma once

#include <cstdint>

// The values and records of our DirectInput 8 stand-in. Results carry the
// numeric values callers of DirectInput 8 test; the records hold the fields the
// input layer reads, with names of our own.

using HRESULT = std::int32_t;

constexpr std::uint32_t DIRECTINPUT_VERSION = 0x0800;

// Results. Failures are negative; DI_OK and the positive answers are successes.
constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOTATTACHED = 1;    // getDeviceStatus: the device is not attached
constexpr HRESULT DI_BUFFEROVERFLOW = 1; // getDeviceData: events were lost to a full buffer
constexpr HRESULT DI_NOEFFECT = 1;       // poll of a device that needs no polling
constexpr HRESULT DIERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);

constexpr bool di_failed(HRESULT result) {
    return result < 0;
}

// A device identity. An instance identity names one attachment of a device and
// is never reused within a run; a product identity names the model, the same
// each time the device is attached.
struct DinputGuid {
    std::uint8_t bytes[16];
    bool operator==(const DinputGuid&) const = default;
};

// The system keyboard and the system mouse (instance and product alike).
constexpr DinputGuid DINPUT_GUID_SYS_KEYBOARD = {
    {'S', 'y', 's', 'K', 'e', 'y', 'b', 'o', 'a', 'r', 'd', 0, 0, 0, 0, 1}};
constexpr DinputGuid DINPUT_GUID_SYS_MOUSE = {
    {'S', 'y', 's', 'M', 'o', 'u', 's', 'e', 0, 0, 0, 0, 0, 0, 0, 2}};

// Device classes of DirectInput8::enumDevices, and its flag.
enum DinputDeviceClass : std::uint32_t {
    DI8DEVCLASS_ALL = 0,
    DI8DEVCLASS_POINTER = 2,
    DI8DEVCLASS_KEYBOARD = 3,
    DI8DEVCLASS_GAMECTRL = 4,
};
constexpr std::uint32_t DIEDFL_ATTACHEDONLY = 0x1;

// Device types (the low byte of a device's type word).
enum DinputDeviceType : std::uint32_t {
    DI8DEVTYPE_MOUSE = 0x12,
    DI8DEVTYPE_KEYBOARD = 0x13,
    DI8DEVTYPE_JOYSTICK = 0x14,
    DI8DEVTYPE_GAMEPAD = 0x15,
};

// Answers of the enumeration callbacks.
constexpr int DIENUM_STOP = 0;
constexpr int DIENUM_CONTINUE = 1;

// One enumerated device.
struct DinputDeviceInstance {
    DinputGuid instance;
    DinputGuid product;
    std::uint32_t type; // DinputDeviceType
    char instanceName[260];
    char productName[260];
};

using DinputEnumDevicesCallback = int (*)(const DinputDeviceInstance* device, void* context);

// Data formats: the layout a device's state is read in.
enum DinputDataFormat : std::uint32_t {
    DINPUT_FORMAT_NONE = 0,
    DINPUT_FORMAT_KEYBOARD = 1,  // 256 key bytes, by scan code; bit 0x80 while down
    DINPUT_FORMAT_MOUSE = 2,     // DinputMouseState
    DINPUT_FORMAT_JOYSTICK2 = 3, // DinputJoyState
};

// The mouse state: the relative movement since the last read (the wheel as Z,
// 120 counts a notch), then the buttons, bit 0x80 while down.
struct DinputMouseState {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    std::uint8_t buttons[4];
};

// The extended joystick state. Axes run from 0 to 65535 (32768 centred); a hat
// is its angle in hundredths of a degree clockwise from forward, 0xFFFFFFFF
// when centred; buttons have bit 0x80 while down.
struct DinputJoyState {
    std::int32_t axes[6]; // X, Y, Z, RX, RY, RZ
    std::int32_t sliders[2];
    std::uint32_t hats[4];
    std::uint8_t buttons[128];
};

constexpr std::uint32_t DINPUT_HAT_CENTRED = 0xFFFFFFFFu;

// Cooperative levels: one of exclusive and non-exclusive, one of foreground
// and background.
constexpr std::uint32_t DISCL_EXCLUSIVE = 0x1;
constexpr std::uint32_t DISCL_NONEXCLUSIVE = 0x2;
constexpr std::uint32_t DISCL_FOREGROUND = 0x4;
constexpr std::uint32_t DISCL_BACKGROUND = 0x8;

// The capability record. size must be set to sizeof(DinputCaps) before the query.
struct DinputCaps {
    std::uint32_t size;
    std::uint32_t flags; // DIDC_ATTACHED while the device is attached
    std::uint32_t type;  // DinputDeviceType
    std::uint32_t axes;
    std::uint32_t buttons;
    std::uint32_t povs;
};
constexpr std::uint32_t DIDC_ATTACHED = 0x1;

// Object type flags of DinputObjectInstance::type and of the enumObjects
// filter; the object's instance number is in bits 8 to 23.
constexpr std::uint32_t DIDFT_ALL = 0x0;
constexpr std::uint32_t DIDFT_RELAXIS = 0x1;
constexpr std::uint32_t DIDFT_ABSAXIS = 0x2;
constexpr std::uint32_t DIDFT_AXIS = 0x3;
constexpr std::uint32_t DIDFT_PSHBUTTON = 0x4;
constexpr std::uint32_t DIDFT_TGLBUTTON = 0x8;
constexpr std::uint32_t DIDFT_BUTTON = 0xC;
constexpr std::uint32_t DIDFT_POV = 0x10;
constexpr std::uint32_t dinput_object_instance(std::uint32_t type) {
    return (type >> 8) & 0xFFFFu;
}

// What an object is.
enum DinputObjectKind : std::uint32_t {
    DINPUT_OBJECT_X_AXIS,
    DINPUT_OBJECT_Y_AXIS,
    DINPUT_OBJECT_Z_AXIS,
    DINPUT_OBJECT_RX_AXIS,
    DINPUT_OBJECT_RY_AXIS,
    DINPUT_OBJECT_RZ_AXIS,
    DINPUT_OBJECT_SLIDER,
    DINPUT_OBJECT_BUTTON,
    DINPUT_OBJECT_KEY,
    DINPUT_OBJECT_POV,
    DINPUT_OBJECT_UNKNOWN,
};

// The offset of an object that has no place in the device's data format.
constexpr std::uint32_t DINPUT_NO_OFFSET = 0xFFFFFFFFu;

// One enumerated object (control) of a device.
struct DinputObjectInstance {
    DinputObjectKind kind;
    std::uint32_t offset; // byte offset of its value in the data format's state
    std::uint32_t type;   // DIDFT_ flags | instance << 8
    char name[260];
};

using DinputEnumObjectsCallback = int (*)(const DinputObjectInstance* object, void* context);

// One buffered event of a keyboard: the scan code, 0x80 for a press or 0 for a
// release, and, for a press, the character it typed (0 when none).
struct DinputDeviceData {
    std::uint32_t offset;
    std::uint32_t data;
    std::uint32_t timeStamp; // milliseconds of SDL's clock
    std::uint32_t sequence;
    std::uint32_t character;
};
