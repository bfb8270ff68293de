// The hotkeys of the script class Input: Hotkey objects filed with a control
// that fire an event at a target game object when the control is pressed.
//
// An entry never holds what a script or the world may free under it: the
// Hotkey and Osd objects are kept as instance tokens (a collected one
// resolves to null: its hotkey fires nothing, its osd matches no display)
// and the target as a handle of the entry's own, which the target's death
// empties.
#include "bindings/bind_conventions.h"
#include "bindings/bind_input.h"
#include "bindings/bind_statics.h"
#include "platform/AxisMap.h"
#include "platform/sys_input.h"
#include "platform/sys_token.h"
#include "resources/ResourceRef.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "world/GameWorld.h"
#include "world/world_events.h"

#include <cstdint>

namespace {

// A control reads as pressed above this.
constexpr float kPressed = 0.2f;

// The token an object's deletion drops; 0 for none.
int instance_token(Instance* object) {
    return object != nullptr ? object->token() : 0;
}

// Whether the entry belongs to the display: an entry of no display belongs
// to every one, an entry of a collected display to none.
bool polled_with(const HotkeyEntry& entry, const Instance* osd) {
    if (entry.osd == 0) {
        return true;
    }
    const void* own = sys_token_get(entry.osd, TOKEN_INSTANCE);
    return own != nullptr && own == osd;
}

// An entry whose Hotkey object was collected fires nothing; one filed
// without a Hotkey fires with no argument.
bool can_fire(const HotkeyEntry& entry) {
    return entry.hotkey == 0 || sys_token_get(entry.hotkey, TOKEN_INSTANCE) != nullptr;
}

float control_value(const HotkeyEntry& entry, AxisMap* controls) {
    if ((entry.flags & 2) != 0) {
        return sys_input_devices.isControlDown(entry.code) != 0 ? 1.0f : 0.0f;
    }
    if ((entry.flags & 1) != 0 && controls != nullptr) {
        return controls->getAxis(entry.code);
    }
    return 0.0f;
}

} // namespace

// The first free entry from 1 up takes the hotkey, latched, so that a
// control held now fires only after its release. 0 when all 511 are taken.
std::intptr_t input_create_hotkey(CallInfo* info) {
    std::int32_t code = 0;
    std::int32_t flags = 0;
    Instance* hotkey = nullptr;
    std::uintptr_t target = 0;
    Instance* osd = nullptr;
    info->parseParameters(nullptr, &code, &flags, &hotkey, &target, &osd);
    if (bind_statics == nullptr) {
        return 0;
    }
    for (int n = 1; n < BIND_HOTKEY_COUNT; ++n) {
        HotkeyEntry& entry = bind_statics->hotkeys[n];
        if (entry.flags != 0) {
            continue;
        }
        entry.flags = flags;
        entry.code = code;
        entry.hotkey = instance_token(hotkey);
        entry.osd = instance_token(osd);
        entry.latch = 1;
        entry.target.release();
        if (ResourceRef* handle = bind_handle_arg(target)) {
            entry.target.assign(*handle);
        }
        return n;
    }
    return 0;
}

// Frees entry 1 to 511; other numbers are ignored.
std::intptr_t input_delete_hotkey(CallInfo* info) {
    std::int32_t number = 0;
    info->parseParameters(nullptr, &number);
    if (bind_statics == nullptr || number <= 0 || number >= BIND_HOTKEY_COUNT) {
        return 0;
    }
    HotkeyEntry& entry = bind_statics->hotkeys[number];
    entry.flags = 0;
    entry.hotkey = 0;
    entry.osd = 0;
    entry.target.release();
    return 0;
}

// Once per frame for an object (its controller gives the axis entries their
// values; without one they read 0) and the active display: every entry
// polled with the display takes the control's state into its latch, and the
// lowest-numbered entry newly pressed fires; others newly pressed with it
// are latched and fire only on their next press.
std::intptr_t input_check_hotkeys(CallInfo* info) {
    std::uintptr_t object = 0;
    Instance* osd = nullptr;
    info->parseParameters(nullptr, &object, &osd);
    if (bind_statics == nullptr) {
        return 0;
    }
    AxisMap* controls = bind_controller_of(bind_handle_arg(object));
    int chosen = 0;
    for (int n = 1; n < BIND_HOTKEY_COUNT; ++n) {
        HotkeyEntry& entry = bind_statics->hotkeys[n];
        if (entry.flags == 0 || !polled_with(entry, osd)) {
            continue;
        }
        const bool pressed = control_value(entry, controls) > kPressed;
        if (pressed && entry.latch == 0 && chosen == 0 && can_fire(entry)) {
            chosen = n;
        }
        entry.latch = pressed ? 1 : 0;
    }
    if (chosen != 0) {
        // The handler may delete or refile the entry: the event goes out on
        // copies.
        const HotkeyEntry& entry = bind_statics->hotkeys[chosen];
        const std::int32_t hotkey = entry.hotkey;
        ResourceRef target;
        target.assign(entry.target);
        world_game.sendEvent(target, nullptr, WORLD_EVENT_HOTKEY, hotkey, nullptr);
    }
    return 0;
}

// Latches every entry in use: controls held now fire only after release.
std::intptr_t input_flush_hotkeys(CallInfo*) {
    if (bind_statics == nullptr) {
        return 0;
    }
    for (HotkeyEntry& entry : bind_statics->hotkeys) {
        if (entry.flags != 0) {
            entry.latch = 1;
        }
    }
    return 0;
}
