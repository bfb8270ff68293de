/*
 * Turns SDL joysticks into DirectInput game controllers that can be listed, opened and read. The
 * free functions describe the attached pads and give each an identity built from SDL's instance
 * ID, which dinput_pad_find turns back into a device index for DinputJoystick::open. An open
 * device works on a snapshot: pollDevice fills it from SDL, readState copies it out without asking
 * SDL, and acquisitionStarted resets it. The offsets that object reports must match the slots
 * pollDevice writes, so both split the axes the same way.
 */
#include "host/dinput/DinputJoystick.h"

#include <SDL.h>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t kPadMark[4] = {'P', 'a', 'd', 0};

// The mark fills bytes 0 to 3 and the ID bytes 4 to 7, lowest byte first; the rest stay zero. ID
// 258 (0x102) gives 2, 1, 0, 0 after the mark. dinput_pad_find compares whole identities, so the
// same ID must give the same bytes each time.
DinputGuid instance_guid(SDL_JoystickID id) {
    DinputGuid guid{};
    std::memcpy(guid.bytes, kPadMark, sizeof(kPadMark));
    auto value = static_cast<std::uint32_t>(id);
    for (int i = 0; i < 4; ++i) {
        guid.bytes[4 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return guid;
}

// A name too long for the target is cut and still terminated; a null name becomes an empty one.
void copy_name(char* target, std::size_t size, const char* name) {
    std::snprintf(target, size, "%s", name != nullptr ? name : "");
}

// SDL's counts, which are -1 on error.
int axis_count(SDL_Joystick* joystick) {
    int count = SDL_JoystickNumAxes(joystick);
    return count > 0 ? count : 0;
}
int button_count(SDL_Joystick* joystick) {
    int count = SDL_JoystickNumButtons(joystick);
    return count > 0 ? count : 0;
}
int hat_count(SDL_Joystick* joystick) {
    int count = SDL_JoystickNumHats(joystick);
    return count > 0 ? count : 0;
}

// The offset of slot index of an array of slots at base, or none past its end.
std::uint32_t slot_offset(std::size_t base, int index, int slots, std::size_t width) {
    // With two sliders of width 4, index 1 gives base + 4 and index 2 gives DINPUT_NO_OFFSET: the
    // control exists on the pad but has no place in the state.
    if (index >= slots) {
        return DINPUT_NO_OFFSET;
    }
    return static_cast<std::uint32_t>(base + width * static_cast<std::size_t>(index));
}

// The object's number sits above the low byte, which is left to the DIDFT type bits: index 3 gives
// 0x300. DirectInputDevice8::enumObjects filters on that low byte alone.
std::uint32_t instance_bits(int index) {
    return static_cast<std::uint32_t>(index) << 8;
}

// In the order of SDL's axes 0 to 5, since object indexes it by axis number.
const char* const kAxisNames[6] = {"X Axis",     "Y Axis",     "Z Axis",
                                   "X Rotation", "Y Rotation", "Z Rotation"};

} // namespace

DinputJoyState dinput_joy_state_neutral() {
    DinputJoyState state{};
    for (std::int32_t& axis : state.axes) {
        axis = 32768;
    }
    for (std::int32_t& slider : state.sliders) {
        slider = 32768;
    }
    for (std::uint32_t& hat : state.hats) {
        hat = DINPUT_HAT_CENTRED;
    }
    return state;
}

// A diagonal is two SDL bits set together, so each of the eight directions is a single case, 4500
// apart. Up with down matches none of them and reads as centred.
std::uint32_t dinput_hat_angle(unsigned bits) {
    switch (bits) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return DINPUT_HAT_CENTRED;
    }
}

int dinput_pad_count() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
        return 0;
    }
    int count = SDL_NumJoysticks();
    return count > 0 ? count : 0;
}

bool dinput_pad_instance(int index, DinputDeviceInstance* info) {
    // The pointer and range are checked before anything is written, so a false result leaves the
    // record as it was.
    if (info == nullptr || index < 0 || index >= dinput_pad_count()) {
        return false;
    }
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // SDL answers -1 when the index no longer names a device, and no identity can be made from
    // that.
    if (id < 0) {
        return false;
    }
    *info = DinputDeviceInstance{};
    info->instance = instance_guid(id);
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    static_assert(sizeof(guid.data) == sizeof(info->product.bytes), "a GUID is 16 bytes");
    std::memcpy(info->product.bytes, guid.data, sizeof(guid.data));
    info->type = SDL_JoystickGetDeviceType(index) == SDL_JOYSTICK_TYPE_GAMECONTROLLER
                     ? DI8DEVTYPE_GAMEPAD
                     : DI8DEVTYPE_JOYSTICK;
    const char* name = SDL_JoystickNameForIndex(index);
    copy_name(info->instanceName, sizeof(info->instanceName), name);
    copy_name(info->productName, sizeof(info->productName), name);
    return true;
}

// An SDL device index can shift as pads come and go, while the instance ID stays with its
// attachment. The identity is therefore searched for afresh, and the index found is for immediate
// use only.
int dinput_pad_find(const DinputGuid& instance) {
    // An identity without the mark cannot be a pad's, so SDL is not asked.
    if (std::memcmp(instance.bytes, kPadMark, sizeof(kPadMark)) != 0) {
        return -1;
    }
    int count = dinput_pad_count();
    for (int i = 0; i < count; ++i) {
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (id >= 0 && instance_guid(id) == instance) {
            return i;
        }
    }
    return -1;
}

// The record is taken first, while deviceIndex still names the pad; from then on the device uses
// only the opened handle, which it owns and closes in its destructor.
DinputJoystick* DinputJoystick::open(DirectInput8* owner, int deviceIndex) {
    DinputDeviceInstance info;
    if (!dinput_pad_instance(deviceIndex, &info)) {
        return nullptr;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (joystick == nullptr) {
        return nullptr;
    }
    auto* device = new DinputJoystick(owner, joystick, info);
    if (device == nullptr) {
        SDL_JoystickClose(joystick);
    }
    return device;
}

DinputJoystick::DinputJoystick(DirectInput8* owner, SDL_Joystick* joystick,
                               const DinputDeviceInstance& info)
    : DirectInputDevice8(owner, DINPUT_FORMAT_JOYSTICK2, info), joystick_(joystick),
      snapshot_(dinput_joy_state_neutral()) {}

// Runs before the base destructor releases the DirectInput object. That release may be the last
// and stop SDL's joystick subsystem, so the handle has to be closed by then.
DinputJoystick::~DinputJoystick() {
    SDL_JoystickClose(joystick_);
}

void DinputJoystick::readState(void* state) {
    std::memcpy(state, &snapshot_, sizeof(snapshot_));
}

// These are the pad's own counts, not limited to what the state holds: a pad with 10 axes reports
// 10, though pollDevice reads 8.
void DinputJoystick::fillCapabilities(DinputCaps* caps) {
    caps->axes = static_cast<std::uint32_t>(axis_count(joystick_));
    caps->buttons = static_cast<std::uint32_t>(button_count(joystick_));
    caps->povs = static_cast<std::uint32_t>(hat_count(joystick_));
}

bool DinputJoystick::attached() {
    return SDL_JoystickGetAttached(joystick_) == SDL_TRUE;
}

void DinputJoystick::acquisitionStarted() {
    snapshot_ = dinput_joy_state_neutral();
}

// The update comes first because both the attachment check and the values below depend on it. A
// pad found gone loses its acquisition here, and the snapshot is left alone.
HRESULT DinputJoystick::pollDevice() {
    SDL_JoystickUpdate();
    if (!attached()) {
        loseAcquisition();
        return DIERR_INPUTLOST;
    }
    // Starting from neutral gives controls the pad lacks a resting value instead of zero, which
    // would be a fully deflected axis or a hat held forward.
    DinputJoyState state = dinput_joy_state_neutral();
    int axes = axis_count(joystick_);
    for (int i = 0; i < axes && i < 8; ++i) {
        // Shifts SDL's signed range to 0 to 65535: -32768 becomes 0, rest becomes 32768 and 32767
        // becomes 65535. Axis 6 then goes to slider 0 and axis 7 to slider 1.
        std::int32_t raw = SDL_JoystickGetAxis(joystick_, i) + 32768;
        if (i < 6) {
            state.axes[i] = raw;
        } else {
            state.sliders[i - 6] = raw;
        }
    }
    int hats = hat_count(joystick_);
    for (int i = 0; i < hats && i < 4; ++i) {
        state.hats[i] = dinput_hat_angle(SDL_JoystickGetHat(joystick_, i));
    }
    int buttons = button_count(joystick_);
    for (int i = 0; i < buttons && i < 128; ++i) {
        state.buttons[i] = SDL_JoystickGetButton(joystick_, i) != 0 ? 0x80 : 0;
    }
    snapshot_ = state;
    return DI_OK;
}

// Counts controls beyond the state's slots too; object lists those with DINPUT_NO_OFFSET.
int DinputJoystick::objectCount() {
    return axis_count(joystick_) + button_count(joystick_) + hat_count(joystick_);
}

// One index runs through axes, then buttons, then hats, each step subtracting the group before.
// With 6 axes and 10 buttons, index 7 is button 1 and index 16 is hat 0. The index must be below
// objectCount(), as whatever passes the first two groups is taken for a hat.
void DinputJoystick::object(int index, DinputObjectInstance* object) {
    int axes = axis_count(joystick_);
    int buttons = button_count(joystick_);
    if (index < axes) {
        if (index < 6) {
            // Relies on the six axis kinds being consecutive values in the order of kAxisNames.
            object->kind = static_cast<DinputObjectKind>(DINPUT_OBJECT_X_AXIS + index);
            object->offset = slot_offset(offsetof(DinputJoyState, axes), index, 6, 4);
            copy_name(object->name, sizeof(object->name), kAxisNames[index]);
        } else {
            object->kind = DINPUT_OBJECT_SLIDER;
            object->offset = slot_offset(offsetof(DinputJoyState, sliders), index - 6, 2, 4);
            copy_name(object->name, sizeof(object->name), "Slider");
        }
        // The number is the axis index even for a slider, so the first slider carries 6 and no two
        // axes share one.
        object->type = DIDFT_ABSAXIS | instance_bits(index);
        return;
    }
    index -= axes;
    if (index < buttons) {
        object->kind = DINPUT_OBJECT_BUTTON;
        object->offset = slot_offset(offsetof(DinputJoyState, buttons), index, 128, 1);
        object->type = DIDFT_PSHBUTTON | instance_bits(index);
        std::snprintf(object->name, sizeof(object->name), "Button %d", index);
        return;
    }
    index -= buttons;
    object->kind = DINPUT_OBJECT_POV;
    object->offset = slot_offset(offsetof(DinputJoyState, hats), index, 4, 4);
    object->type = DIDFT_POV | instance_bits(index);
    std::snprintf(object->name, sizeof(object->name), "Hat %d", index);
}
