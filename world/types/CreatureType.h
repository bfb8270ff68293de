#pragma once

#include "resources/ResourceRef.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"

#include <cstdint>

// Bit of NativeInstance::flags of a human or animal: a controller is
// attached.
constexpr uint32_t WORLD_CREATURE_ACTIVE = NI_TYPE_OWN;

// The five control values a human or animal takes from its controller.
struct CreatureControl {
    float turn = 0.0f;    // axis 1 x -1/127
    float tilt = 0.0f;    // axis 2 x -1/127
    float forward = 0.0f; // axis 6 x -1/127
    float side = 0.0f;    // axis 4 x -1/127
    int32_t stance = 0;   // from axis 5: 2 above 0.1, 1 from -0.1 to 0.1, else 0

    // Reads axes 4, 5, 6, 1, 2 and 3 of controller (getInfo 25; axis 3 is
    // not used) into the values.
    void read(ResourceRef& controller);
};

// What the human and animal types share: a load count and the render type
// their figure instance is made of, from the parameter text ("%x", a
// package-relative id of the type's package; none without one).
class CreatureType : public GameType {
public:
    void load() override { ++loadCount; }
    void unload() override { loadCount = 0; }
    // Binds the type's handle and reads the render type.
    void create(const char* parameters, Resource* gameType);

    int32_t loadCount = 0;
    ResourceRef renderType;
};
