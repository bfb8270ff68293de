/*
 * Exercises the DirectInput object itself: listing devices by class, making devices, and keeping
 * the event queue open. Listing works through a callback that receives one device at a time and
 * decides whether to go on. Objects are reference counted and a device holds a reference to its
 * maker, which also decides how long pushed events are accepted.
 */
#include "host/dinput/DirectInput8.h"

#include "host/dinput/DirectInputDevice8.h"
#include "host/dinput/dinput_event_queue.h"
#include "tests/support/InputEvents.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Collects names in the order of enumeration, which the tests compare as well as the names
// themselves. The context pointer carries the list, because the callback cannot capture it.
std::vector<std::string> device_names(DirectInput8* input, std::uint32_t deviceClass) {
    std::vector<std::string> names;
    input->enumDevices(
        deviceClass,
        [](const DinputDeviceInstance* device, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(device->instanceName);
            return DIENUM_CONTINUE;
        },
        &names, DIEDFL_ATTACHEDONLY);
    return names;
}

TEST(DirectInput8, EnumeratesTheDevicesOfAClass) {
    VirtualPad first("First Pad", 2, 2, 0);
    VirtualPad second("Second Pad", 2, 2, 0);
    DirectInput8* input = nullptr;
    ASSERT_EQ(dinput_create8(DIRECTINPUT_VERSION, &input), DI_OK);
    using Names = std::vector<std::string>;
    // The system devices come first, then the pads in the order they were attached.
    EXPECT_EQ(device_names(input, DI8DEVCLASS_ALL),
              (Names{"Keyboard", "Mouse", "First Pad", "Second Pad"}));
    EXPECT_EQ(device_names(input, DI8DEVCLASS_KEYBOARD), (Names{"Keyboard"}));
    EXPECT_EQ(device_names(input, DI8DEVCLASS_POINTER), (Names{"Mouse"}));
    EXPECT_EQ(device_names(input, DI8DEVCLASS_GAMECTRL), (Names{"First Pad", "Second Pad"}));
    auto stop = [](const DinputDeviceInstance*, void* context) {
        ++*static_cast<int*>(context);
        return DIENUM_STOP;
    };
    int calls = 0;
    // Four devices match, but the callback stops at the first, so it runs once. Stopping early
    // still counts as success.
    EXPECT_EQ(input->enumDevices(DI8DEVCLASS_ALL, stop, &calls, 0), DI_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(input->enumDevices(1, stop, &calls, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(input->enumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
    // The same object notices the change: attached pads are looked up at each enumeration.
    second.detach();
    EXPECT_EQ(device_names(input, DI8DEVCLASS_GAMECTRL), (Names{"First Pad"}));
    input->release();
}

TEST(DirectInput8, CreationRefusesWhatItCannotMake) {
    // A marker that is never followed. It shows that a refused creation sets the caller's pointer
    // to null.
    DirectInput8* input = reinterpret_cast<DirectInput8*>(1);
    EXPECT_EQ(dinput_create8(0x0700, &input), DIERR_INVALIDPARAM);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(dinput_create8(DIRECTINPUT_VERSION, nullptr), DIERR_INVALIDPARAM);
    ASSERT_EQ(dinput_create8(DIRECTINPUT_VERSION, &input), DI_OK);
    DirectInputDevice8* device = reinterpret_cast<DirectInputDevice8*>(1);
    DinputGuid unknown = {{'P', 'a', 'd', 0, 99}};
    EXPECT_EQ(input->createDevice(unknown, &device), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(input->createDevice(DINPUT_GUID_SYS_MOUSE, nullptr), DIERR_INVALIDPARAM);
    // An unknown instance is an error when making a device, but a status query simply answers that
    // it is not attached.
    EXPECT_EQ(input->getDeviceStatus(unknown), DI_NOTATTACHED);
    EXPECT_EQ(input->getDeviceStatus(DINPUT_GUID_SYS_KEYBOARD), DI_OK);
    input->release();
}

TEST(DirectInput8, MessagePumpEventsAreKeptWhileAnObjectLives) {
    SDL_Event key;
    // Zeroed so that the fields not set here have defined values.
    SDL_zero(key);
    key.type = SDL_KEYDOWN;
    // The result 1 means that the event was not kept, as no object exists yet. The same push
    // returns 0 while one lives.
    EXPECT_EQ(dinput_event_queue_push(&key), 1);
    DirectInput8* input = nullptr;
    ASSERT_EQ(dinput_create8(DIRECTINPUT_VERSION, &input), DI_OK);
    DirectInputDevice8* mouse = nullptr;
    ASSERT_EQ(input->createDevice(DINPUT_GUID_SYS_MOUSE, &mouse), DI_OK);
    EXPECT_EQ(dinput_event_queue_push(&key), 0);
    // The device holds the object: the queue stays open until both are gone.
    EXPECT_EQ(input->release(), 1u);
    EXPECT_EQ(dinput_event_queue_push(&key), 0);
    EXPECT_EQ(mouse->setDataFormat(DINPUT_FORMAT_MOUSE), DI_OK);
    EXPECT_EQ(mouse->acquire(), DI_OK);
    // Both waiting events are key events, yet the mouse's acquire empties the queue: events are
    // taken out whichever device asks.
    EXPECT_EQ(dinput_event_queue_size(), 0); // taken by the device's call
    // This drops the last reference to the object too, so the next push is turned away again.
    mouse->release();
    EXPECT_EQ(dinput_event_queue_push(&key), 1);
}

} // namespace
