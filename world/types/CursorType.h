#pragma once

#include "world/GameType.h"

class CursorInstance;
class Resource;

// The native half of the cursor object type (row "cursor"): a pointer on
// the screen moved by a controller's axes, showing a short text where it
// points, picking the object under it through the screen's views and
// reporting hover, clicks, drags and drops as GUI events (0x10000). Its
// second button steers a camera object. Game thread only.
class CursorType : public GameType {
public:
    // Screen units: how far the pointer must move from a press to make it a
    // drag, and the axis movement that marks a held button 2 as moved.
    static constexpr float DRAG_DISTANCE = 0.02f;
    static constexpr float LOOK_THRESHOLD = 0.01f;

    // Sets the look gain of the camera commands from "camera_torque".
    void load() override;
    // The parameter text is not read.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Releases every handle and link (the text instance is left to its
    // parent) and frees the record. 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // While active: the pointer update; then the text upkeep.
    void control(NativeInstance* record, float dt) override;
    // The pointer update and the text upkeep, once a frame.
    void animate(NativeInstance* record, float dt) override;
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

    // Moves the pointer by the controller's axes over dt, then (with
    // picking enabled) picks, reports hover and the buttons, and steers the
    // camera with button 2.
    void updatePointer(CursorInstance* cursor, float dt);
    // Makes the text instance at the pointer when it has a parent and is gone.
    static void keepText(CursorInstance* cursor);
    // Places the text instance's bone at the pointer, upright.
    static void placeText(CursorInstance* cursor);

    int loadCount = 0;
};

// The look gain the cursor gives camera commands ("camera_torque" x 3) and
// the pointer speed in x and y ("mouseSensitivity" x 200, 100 before the
// first cursor): shared by every cursor.
extern float cursor_look_gain;
extern float cursor_pointer_speed[2];

// The factory of the row "cursor".
GameType* world_make_cursor_type(const char* parameters, Resource* gameType);
