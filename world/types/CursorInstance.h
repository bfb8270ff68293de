#pragma once

#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "world/NativeInstance.h"

#include <cstdint>

// NativeInstance::flags: the cursor follows its controller ("activate").
constexpr uint32_t CURSOR_ACTIVE = NI_TYPE_OWN;
// Bit of CursorInstance::options: picking and the buttons are on.
constexpr uint32_t CURSOR_PICKING = 0x1;

// The record of one cursor object: its pointer and text, the objects and
// bodies under it now and where its buttons went down, and the camera its
// second button steers. Game thread only.
class CursorInstance : public NativeInstance {
public:
    ResourceRef controller;
    ResourceRef textType;
    // Bound at creation like the text type; not used further.
    ResourceRef secondTextType;
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t options = 3;
    // Bound by "cursor" for the scripts; the cursor does not use them.
    ResourceRef spare[2];
    ResourceRef textParent;
    ResourceRef textInstance;
    // Screen position, x and y in -1..1 with y upwards; z stays 0.
    Vector3 pointer = {};
    // The pointer where button 1 and button 2 went down.
    Vector3 pressPoint[2] = {};
    int button1Held = 0;
    int button2Held = 0;
    int dragging = 0;
    int moved = 0;
    // The object, body and hit point under the pointer when button 1 and
    // button 2 went down (the point in the body's axes when a body was hit).
    ResourceRef pressedObject[2];
    TrackedPtr pressedBody[2];
    Vector3 pressedPoint[2] = {};
    // getInfo 7 of the object under button 2 when it went down.
    int pressedKind = 0;
    ResourceRef hoverObject;
    TrackedPtr hoverBody;
    Vector3 hoverPoint = {};
    int hoverTriangle = -1;
    // Written by getInfo 45 (u, v, 0).
    float texCoords[3] = {};
    ResourceRef camera;
    // The follow distance sent to the camera.
    float cameraDistance = 1.0f;
    // The point the camera is sent to look at and follow, and the body
    // whose owner it is sent to.
    Vector3 cameraPoint = {};
    TrackedPtr cameraBody;
    int mode = 1;
    // The text shown at the pointer ("mode" sets one character).
    char text[16] = "+";
};
