#pragma once

// Settings the world reads from "Config" at start-up for the game code above
// it: the object-detail factor of the car, part and object types and the
// vehicle damage factors. 1.0 until the world's start-up sets them. Game
// thread only.
struct WorldSettings {
    float objectDetail = 1.0f;   // "object_detail"
    float externalDamage = 1.0f; // "external_damage"
    float internalDamage = 1.0f; // "internal_damage"
    float deformation = 1.0f;    // "deformation"
};

extern WorldSettings world_settings;
