#pragma once

#include "host/dinput/DirectInputDevice8.h"

#include <deque>

// The system keyboard: its state is the 256 key bytes by keyboard code; while
// acquired it buffers presses and releases (auto-repeats are not events) up to
// the buffer size, and a press takes the first character of the text the
// window system types for it, when that text follows it at once. A press that
// types no text has the control character of Backspace (8), Tab (9), Return
// (13) or Escape (27), or 0. The buffer is emptied when the acquisition ends.
class DinputKeyboard final : public DirectInputDevice8 {
public:
    explicit DinputKeyboard(DirectInput8* owner);

    // The enumeration record of the device.
    static DinputDeviceInstance instance();

    void keyEvent(int code, bool down, bool repeat, std::uint32_t timeStamp) override;
    void textEvent(unsigned character) override;

protected:
    std::uint32_t stateSize() const override { return 256; }
    void readState(void* state) override;
    void fillCapabilities(DinputCaps* caps) override;
    void acquisitionEnded() override;
    HRESULT keepEvents(std::uint32_t entries) override;
    HRESULT takeEvents(DinputDeviceData* items, std::uint32_t* count) override;

private:
    std::deque<DinputDeviceData> buffer_;
    std::uint32_t capacity_ = 0;
    std::uint32_t sequence_ = 0;
    bool overflowed_ = false;
    bool awaitingText_ = false; // the last key event was a buffered press without its text
};
