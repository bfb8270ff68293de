/*
 * Keeps the keyboard's queue of key events and answers reads of its current state. Key events
 * enter at the back through keyEvent, textEvent may then fill in the newest one's character, and
 * takeEvents removes them from the front. The key state comes from the input event layer instead,
 * so reading it leaves the queue untouched.
 */
#include "host/dinput/DinputKeyboard.h"

#include "host/dinput/dinput_events.h"

#include <cstring>

namespace {

// The character of a press that types no text.
std::uint32_t control_character(int code) {
    switch (code) {
    case 0x01: // Escape
        return 27;
    case 0x0E: // Backspace
        return 8;
    case 0x0F: // Tab
        return 9;
    case 0x1C: // Return
        return 13;
    default:
        return 0;
    }
}

} // namespace

DinputDeviceInstance DinputKeyboard::instance() {
    return dinput_device_instance(DINPUT_GUID_SYS_KEYBOARD, DI8DEVTYPE_KEYBOARD, "Keyboard");
}

DinputKeyboard::DinputKeyboard(DirectInput8* owner)
    : DirectInputDevice8(owner, DINPUT_FORMAT_KEYBOARD, instance()) {}

void DinputKeyboard::keyEvent(int code, bool down, bool repeat, std::uint32_t timeStamp) {
    // Whatever this event is, even a repeat or one that is dropped, text arriving after it no
    // longer belongs to the earlier press.
    awaitingText_ = false;
    if (code < 0 || repeat || !acquired() || capacity_ == 0) {
        return;
    }
    // A full buffer keeps its oldest events and loses the new one. A dropped event takes no
    // sequence number; takeEvents reports the loss.
    if (buffer_.size() >= capacity_) {
        overflowed_ = true;
        return;
    }
    DinputDeviceData item{};
    item.offset = static_cast<std::uint32_t>(code);
    item.data = down ? 0x80u : 0u;
    item.timeStamp = timeStamp;
    item.sequence = ++sequence_;
    // A provisional value: Return (0x1C) starts with 13, and text that follows at once replaces
    // it. A release has 0.
    item.character = down ? control_character(code) : 0;
    buffer_.push_back(item);
    awaitingText_ = down;
}

// Clearing the flag after the first character makes further characters of the same text go unused.
void DinputKeyboard::textEvent(unsigned character) {
    if (awaitingText_ && !buffer_.empty()) {
        buffer_.back().character = character & 0xFFFFu;
    }
    awaitingText_ = false;
}

void DinputKeyboard::readState(void* state) {
    std::memcpy(state, dinput_events_keys(), 256);
}

void DinputKeyboard::fillCapabilities(DinputCaps* caps) {
    caps->buttons = 256;
}

// The buffer size and the sequence count survive, so the next acquisition buffers as before and
// numbers on from here.
void DinputKeyboard::acquisitionEnded() {
    buffer_.clear();
    awaitingText_ = false;
    overflowed_ = false;
}

// Shrinking drops the newest events: 5 held with entries 3 leaves the oldest 3. With 0 buffering
// is off and takeEvents answers DIERR_NOTBUFFERED.
HRESULT DinputKeyboard::keepEvents(std::uint32_t entries) {
    capacity_ = entries;
    while (buffer_.size() > capacity_) {
        buffer_.pop_back();
    }
    return DI_OK;
}

HRESULT DinputKeyboard::takeEvents(DinputDeviceData* items, std::uint32_t* count) {
    if (capacity_ == 0) {
        *count = 0;
        return DIERR_NOTBUFFERED;
    }
    std::uint32_t taken = 0;
    while (taken < *count && !buffer_.empty()) {
        if (items != nullptr) {
            items[taken] = buffer_.front();
        }
        buffer_.pop_front();
        ++taken;
    }
    *count = taken;
    // The press whose text may still come has been taken: its text has no home.
    if (buffer_.empty()) {
        awaitingText_ = false;
    }
    // The loss is reported once, by the first call after it, along with the events that were kept.
    HRESULT result = overflowed_ ? DI_BUFFEROVERFLOW : DI_OK;
    overflowed_ = false;
    return result;
}
