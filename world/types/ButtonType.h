#pragma once

#include "resources/ResourceRef.h"
#include "world/DescriptorSource.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"
#include "world/TypeBody.h"

#include <cstdint>

class ResourcePackage;
class RigidBody;
struct CfgKeyword;

// The event mask of buttons and inventory items: GUI events and text
// commands.
constexpr uint32_t WORLD_BUTTON_EVENT_MASK = 0x10010;
// The event code of a GUI event (the cursor's click: "%d %d", kind and value).
constexpr uint32_t WORLD_GUI_EVENT = 0x10000;

// The record of one button: its trigger body's physics instance, its look
// and its status (1 after creation; 2 while held in by "status 2").
class ButtonInstance : public NativeInstance {
public:
    ResourceRef physics;
    ResourceRef render;
    int32_t status = 1;
};

// The native game type "button": a clickable control of the menus made of a
// massless trigger body that the cursor's ray finds and a look riding it;
// GUI events press it in and let it out along world z. Its ".cfg"
// descriptor has two keywords, "body" and "render". The type owns the body
// definition from load to unload. It belongs to its game type resource's
// data, which deletes it. Game thread only.
class ButtonType : public GameType {
public:
    // Unloads.
    ~ButtonType() override;

    // The factory's work: binds the type's handle to gameType, finds its
    // package and reads the creation text: "%s %d %d" (a file name, or "-"
    // with the token and length of a "KCFG" text) when heldText, else only
    // the file name.
    void create(const char* parameters, Resource* gameType, bool heldText);

    // Reads the descriptor and counts the load; one that cannot be read
    // leaves the type unloaded, one that is loaded already stays as it is.
    void load() override;
    // Frees the body definition and lets go of the render type (other
    // objects of that render type keep it); the load count becomes 0.
    void unload() override;

    // Loads the type when needed, then places the button from the
    // parameters "%f,%f,%f,%f,%f,%f" (x, y, z, yaw, pitch, roll): its body
    // (with a "body" line), its "r_object" look (with a "render" line) and
    // the event mask.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Queues the physics and render instances for destruction; frees the
    // record. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // While the button has a body: the commands "status" and "render" and
    // the GUI events (ButtonType_events.cpp).
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    // 1: the physics instance; 6: the type's own resource; 7: 10; 23: the
    // render instance; others 0. Handles bind the out handle when given.
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

    // The steps a button and an inventory item share: the body at position
    // with rotation into physics (nothing without a definition), and the
    // look "r_object" into render, its bone at the render pose on physics
    // (nothing without a render type).
    void placeBody(ButtonInstance* record, ResourceRef& object, const Vector3& position,
                   const Matrix3& rotation);
    void placeLook(ButtonInstance* record, ResourceRef& object);
    // The bone "bone00" of render at the render pose, riding physics.
    void poseLook(ResourceRef& render, ResourceRef& physics);
    // The global id of a package-relative id of the descriptor; 0 without a
    // package.
    uint32_t translate(uint32_t relative) const;

    DescriptorSource descriptor;
    int32_t loadCount = 0;
    ResourcePackage* package = nullptr;
    int32_t hasBody = 0;
    // The trigger body: its definition and the pose "body" read (the pose is
    // not used when buttons are placed; the orientation stays identity).
    TypeBody body;
    // The look: TYPEBODY_RENDER after "render", its render type and pose.
    TypeBody look;
};

// The body of a button's physics instance, or null when it has none.
RigidBody* world_button_body(ResourceRef& physics);

// The keyword table of button and inventory item descriptors, ended by
// "eof"; the context is the ButtonType being loaded.
extern const CfgKeyword world_button_keywords[];

// The "button" row's factory of the native type table: a new ButtonType
// created from parameters for gameType; null when it cannot be allocated.
GameType* world_make_button_type(const char* parameters, Resource* gameType);
