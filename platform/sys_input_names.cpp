/*
 * Gives names to devices and controls, and holds the routine that numbers the controls of mice and
 * controllers. While such a device is set up, addControl fills the names, codes and values of its
 * record side by side, and axisName later reads the names back by the same index. The keyboard has
 * no such entries: its control number is the scan code, looked up in a fixed table.
 */
#include "platform/sys_input.h"
#include "platform/sys_text.h"

// The names of the device set: devices, keys and controls.

namespace {

struct KeyName {
    int code;
    const char* name;
};

// Rows are found by code, not by position, because the codes have gaps, such as 84 to 86. Some
// keys sit 128 above their twin: Return is 28 and NumEnter 156, LCtrl is 29 and RCtrl 157.
const KeyName kKeyNames[] = {
    {1, "Escape"},     {2, "1"},       {3, "2"},         {4, "3"},          {5, "4"},
    {6, "5"},          {7, "6"},       {8, "7"},         {9, "8"},          {10, "9"},
    {11, "0"},         {12, "-"},      {13, "="},        {14, "Backspace"}, {15, "Tab"},
    {16, "Q"},         {17, "W"},      {18, "E"},        {19, "R"},         {20, "T"},
    {21, "Y"},         {22, "U"},      {23, "I"},        {24, "O"},         {25, "P"},
    {26, "["},         {27, "]"},      {28, "Return"},   {29, "LCtrl"},     {30, "A"},
    {31, "S"},         {32, "D"},      {33, "F"},        {34, "G"},         {35, "H"},
    {36, "J"},         {37, "K"},      {38, "L"},        {39, ";"},         {40, "'"},
    {41, "`"},         {42, "LShift"}, {43, "\\"},       {44, "Z"},         {45, "X"},
    {46, "C"},         {47, "V"},      {48, "B"},        {49, "N"},         {50, "M"},
    {51, ","},         {52, "."},      {53, "/"},        {54, "RShift"},    {55, "Num*"},
    {56, "LAlt"},      {57, "Space"},  {58, "CapsLock"}, {59, "F1"},        {60, "F2"},
    {61, "F3"},        {62, "F4"},     {63, "F5"},       {64, "F6"},        {65, "F7"},
    {66, "F8"},        {67, "F9"},     {68, "F10"},      {69, "NumLock"},   {70, "ScrollLock"},
    {71, "Num7"},      {72, "Num8"},   {73, "Num9"},     {74, "Num-"},      {75, "Num4"},
    {76, "Num5"},      {77, "Num6"},   {78, "Num+"},     {79, "Num1"},      {80, "Num2"},
    {81, "Num3"},      {82, "Num0"},   {83, "Num."},     {87, "F11"},       {88, "F12"},
    {156, "NumEnter"}, {157, "RCtrl"}, {181, "Num/"},    {183, "SysRq"},    {184, "RAlt"},
    {197, "Pause"},    {199, "Home"},  {200, "Up"},      {201, "PageUp"},   {203, "Left"},
    {205, "Right"},    {207, "End"},   {208, "Down"},    {209, "PageDown"}, {210, "Insert"},
    {211, "Delete"},   {219, "LWin"},  {220, "RWin"},    {221, "AppMenu"},
};

const char* key_name(int code) {
    for (const KeyName& key : kKeyNames) {
        if (key.code == code) {
            return key.name;
        }
    }
    // Never null, so axisName succeeds for each keyboard control from 0 to 255: 84 gives "?",
    // while 256 is refused with -1.
    return "?";
}

} // namespace

int InputDeviceSet::axisName(int device, int control, char* text, int size) {
    if (text != nullptr && size > 0) {
        // Emptied before the checks, so each failing return leaves an empty text.
        text[0] = 0;
    }
    if (device < 0 || device >= count || control < 0) {
        return -1;
    }
    const InputDevice& record = devices[device];
    const char* name = nullptr;
    switch (record.kind) {
    case INPUT_KEYBOARD:
        name = control < InputDevice::kKeys ? key_name(control) : nullptr;
        break;
    case INPUT_MOUSE:
    case INPUT_CONTROLLER:
        name = control < record.controlCount ? record.names[control] : nullptr;
        break;
    default:
        break;
    }
    if (name == nullptr) {
        return -1;
    }
    // A null text is allowed; the result then only tells whether the control exists.
    if (text != nullptr) {
        sys_strncpy(text, name, size);
    }
    return 0;
}

const char* InputDeviceSet::getDeviceName(int device) {
    if (device < 0 || device >= count) {
        return nullptr;
    }
    // Points into the record itself, so a shutdown empties the text under a pointer the caller has
    // kept.
    return devices[device].name;
}

void InputDeviceSet::addControl(InputDevice* device, const char* name, int code) {
    if (device == nullptr || device->controlCount >= InputDevice::kMaxControls) {
        return;
    }
    // The order of the calls is the control numbering, and names, codes and values must share this
    // index.
    int index = device->controlCount++;
    sys_strncpy(device->names[index], name != nullptr ? name : "", sizeof(device->names[index]));
    device->codes[index] = code;
    // A mouse position thus starts centred, and activeAxis finds 0 as the earlier value of a
    // button or controller axis at its first call.
    device->values[index] = 0.0f;
}
