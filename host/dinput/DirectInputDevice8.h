#pragma once

#include "host/dinput/dinput_types.h"
#include "host/win32/win32_window.h"

class DirectInput8;

// The enumeration record of a device whose instance and product are both guid.
DinputDeviceInstance dinput_device_instance(const DinputGuid& guid, std::uint32_t type,
                                            const char* name);

// One input device of the DirectInput stand-in: the system keyboard, the
// system mouse or a game controller, made by DirectInput8::createDevice.
//
// A device is read only while it is acquired. Acquiring needs the data format
// set; a device of foreground cooperation cannot be acquired while the program
// has no input focus (DIERR_OTHERAPPHASPRIO) and loses its acquisition when the
// focus goes (reads then answer DIERR_INPUTLOST until it is acquired again).
// The focus is the program's: a window of ours gaining it brings the program
// to the foreground, one losing it sends it to the background; with no focus
// event seen the program is in the foreground. A controller that is unplugged
// loses its acquisition and cannot be acquired again (DIERR_UNPLUGGED).
//
// Every read first takes the input events waiting for the input layer
// (host/dinput/dinput_events.h), so the keyboard and mouse states are those of
// the events up to that moment.
//
// Reference counted: creation gives one reference; the device holds one on its
// DirectInput object. Game thread only.
class DirectInputDevice8 {
public:
    virtual ~DirectInputDevice8();
    DirectInputDevice8(const DirectInputDevice8&) = delete;
    DirectInputDevice8& operator=(const DirectInputDevice8&) = delete;

    std::uint32_t addRef();
    // Result: the references left; the device is gone at 0.
    std::uint32_t release();

    // DIERR_INVALIDPARAM for a null record or one whose size is not set.
    HRESULT getCapabilities(DinputCaps* caps);
    // The device's enumeration record. DIERR_INVALIDPARAM for a null record.
    HRESULT getDeviceInfo(DinputDeviceInstance* info);
    // Lists the device's objects of the given type (DIDFT_ALL, DIDFT_AXIS,
    // DIDFT_BUTTON, DIDFT_POV) in order: axes, then buttons, then hats. The
    // keyboard and the mouse list none: their layouts are their data formats.
    HRESULT enumObjects(DinputEnumObjectsCallback callback, void* context, std::uint32_t flags);
    // Each device takes its own format only (DIERR_INVALIDPARAM otherwise).
    HRESULT setDataFormat(DinputDataFormat format);
    // The window is not consulted: the foreground rule follows the program's
    // focus. DIERR_INVALIDPARAM unless exactly one of DISCL_EXCLUSIVE and
    // DISCL_NONEXCLUSIVE and one of DISCL_FOREGROUND and DISCL_BACKGROUND is set.
    HRESULT setCooperativeLevel(Win32Window window, std::uint32_t flags);
    // The number of events the device's buffer keeps (the keyboard only; others
    // answer DIERR_INVALIDPARAM). Events that find the buffer full are dropped.
    HRESULT setBufferSize(std::uint32_t entries);
    // DI_OK, DI_NOEFFECT when already acquired, or the failures above.
    HRESULT acquire();
    // DI_OK, or DI_NOEFFECT when not acquired.
    HRESULT unacquire();
    // Brings a controller's state up to date (the keyboard and mouse need no
    // polling: DI_NOEFFECT). DIERR_NOTACQUIRED or DIERR_INPUTLOST when not
    // acquired; DIERR_INPUTLOST when the controller is found unplugged.
    HRESULT poll();
    // Copies the state in the device's data format (size must be its size);
    // the mouse's movement is that since its last read. Failures as poll's.
    HRESULT getDeviceState(std::uint32_t size, void* state);
    // Takes up to *count buffered events (itemSize sizeof(DinputDeviceData);
    // null items drops them) and sets *count to the number taken. DI_OK, or
    // DI_BUFFEROVERFLOW when events were dropped since the last call;
    // DIERR_NOTBUFFERED without a buffer; failures as poll's.
    HRESULT getDeviceData(std::uint32_t itemSize, DinputDeviceData* items, std::uint32_t* count);

    // The input events as host/dinput/dinput_events takes them, in order. A key
    // has its keyboard code, or -1 when it has none.
    virtual void keyEvent(int code, bool down, bool repeat, std::uint32_t timeStamp);
    virtual void textEvent(unsigned character);
    virtual void mouseMoved(int x, int y, int z);
    // The program lost the focus: a foreground device loses its acquisition.
    void focusLost();

protected:
    DirectInputDevice8(DirectInput8* owner, DinputDataFormat format,
                       const DinputDeviceInstance& info);

    bool acquired() const { return acquisition_ == Acquisition::Acquired; }
    // Ends the acquisition as a loss (reads answer DIERR_INPUTLOST).
    void loseAcquisition();

    // The size of the state in the device's data format.
    virtual std::uint32_t stateSize() const = 0;
    virtual void readState(void* state) = 0;
    virtual void fillCapabilities(DinputCaps* caps) = 0;
    virtual bool attached() { return true; }
    // The acquisition has begun, or has ended (unacquired or lost).
    virtual void acquisitionStarted() {}
    virtual void acquisitionEnded() {}
    virtual HRESULT pollDevice() { return DI_NOEFFECT; }
    // The objects: their number and the i-th.
    virtual int objectCount() { return 0; }
    virtual void object(int index, DinputObjectInstance* object);
    virtual HRESULT keepEvents(std::uint32_t entries);
    virtual HRESULT takeEvents(DinputDeviceData* items, std::uint32_t* count);

private:
    enum class Acquisition { None, Acquired, Lost };

    // DI_OK while acquired, else the failure a read answers.
    HRESULT readable();

    DirectInput8* owner_;
    DinputDataFormat nativeFormat_;
    DinputDataFormat format_ = DINPUT_FORMAT_NONE;
    std::uint32_t cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    Acquisition acquisition_ = Acquisition::None;
    DinputDeviceInstance info_;
    std::uint32_t references_ = 1;
};
