#pragma once

#include "platform/AxisMap.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "world/NativeInstance.h"

#include <cstdint>

// Bit of NativeInstance::flags of a player: it reads this machine's input.
constexpr uint32_t PLAYER_LOCAL_INPUT = NI_TYPE_OWN;

// The per-object record of a player game object: one person at the
// controls. It owns the person's AxisMap, so every object it controls reads
// the same logical axes; it keeps its own camera object, the viewport its
// view is rendered into, and up to 16 view targets (the objects it controls
// or watches), one of them current. The view shows either the own camera
// (view index 0) or view n - 1 of the current target. Made by
// PlayerType::createInstance, freed by destroyInstance; the tokens of the
// map and of the axis float die with it. Game thread only.
class PlayerInstance : public NativeInstance {
public:
    static constexpr int kTargets = 16;
    static constexpr int kTexts = 8;
    static constexpr int kNameSize = 16;

    PlayerInstance() = default;
    ~PlayerInstance() override;

    // Hides the view object shown now ("hide" with the viewport and player
    // ids), shows view instead (null or empty: nothing) and, when given,
    // takes viewport; a set view with a viewport is sent "render" with the
    // mode.
    void setView(ResourceRef* view, int mode, ResourceRef* newViewport);
    // Puts the own camera onto object's physics instance (when both exist),
    // activates object with this player, its camera and render instance,
    // hands it the damage multiplier and makes it a view target ("control").
    void takeControl(ResourceRef& object);
    // Sends the camera to the view point, hides the view, gives object the
    // damage multiplier 1 back, deactivates it and drops it as a view target
    // ("lost").
    void releaseControl(ResourceRef& object);
    // Installs the default bindings of the device's name into controls: the
    // keyboard with the mouse after it ("SysKeyboard"), three known pads, or
    // the generic pad table for any other name. Added to what the map holds;
    // nothing for a device that does not exist.
    static void addDeviceMapping(AxisMap& controls, int device);

    // The index of the first view target with id, or -1.
    int findTarget(uint32_t id) const;
    // Removes target index: the last one moves into its place and the
    // current index follows it.
    void removeTarget(int index);
    // Sends this player's own object the command text (no sender).
    void tellSelf(const char* text);

    AxisMap controls;
    ResourceRef viewport;
    ResourceRef viewObject;
    ResourceRef camera;
    ResourceRef renderInstance;
    ResourceRef displayObject;
    // Last known position of the current target.
    Vector3 viewPoint = {0.0f, 0.0f, 0.0f};
    // The move time handed to the camera, which takes it as its follow distance.
    float cameraDistance = 3.0f;
    float damageMultiplier = 0.0f;
    // Bound to the second creation number; nothing reads it.
    ResourceRef spare;
    // The person's first input device; its mouse is the next one.
    int device = 0;
    // Axes -127..127 as replication writes them on a proxy.
    int remoteAxes[AxisMap::kAxes] = {};
    int targetCount = 0;
    ResourceRef targets[kTargets];
    // Edge detection of axes 12 and 27.
    int switchLatch = 0;
    int nextLatch = 0;
    int viewIndex = 0;
    // Edge detection of axis 13.
    int holdLatch = 0;
    int currentTarget = 0;
    int playerNumber = 0;
    int team = 0;
    char name[kNameSize] = {};
    // The overlay's font: a text render type.
    ResourceRef font;
    // Overlay lines 1 to 4 use texts 1 to 4.
    ResourceRef texts[kTexts];
    // State of axis 41 (mouse look).
    int mouseLookLatch = 0;
    // "player_display": one overlay selector per byte, line 1 lowest.
    uint32_t displaySelectors = 0;
};
