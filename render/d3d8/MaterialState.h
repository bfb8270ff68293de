#pragma once

#include <cstdint>

class DeviceTexture;
struct MeshMaterial;

// Technique bits of MaterialState::flags: what the standard material shader
// does for a section.
enum MaterialTechnique : std::uint32_t {
    RND_TECH_MATERIAL_COLOUR = 0x1,   // colour from the material, not the vertices
    RND_TECH_SPECULAR = 0x2,          // specular highlights
    RND_TECH_ENVIRONMENT = 0x4,       // environment reflection added
    RND_TECH_CHROME = 0x8,            // a chrome pass (set by a section's owner)
    RND_TECH_SECOND_MODULATES = 0x10, // the second texture modulates the base
    RND_TECH_TRANSLUCENT = 0x20,      // opacity from the material
    RND_TECH_AS_STAGES_STAND = 0x40,  // no stage set-up
    RND_TECH_SECOND_BY_ALPHA = 0x80,  // the second texture over the base by its alpha
    RND_TECH_GLOSS = 0x100,           // gloss map (its colour)
    RND_TECH_EMISSIVE = 0x200,        // emissive colour
    RND_TECH_TINTED = 0x400,          // the diffuse colour through the base's alpha
    RND_TECH_LIGHT_MAP = 0x800,       // light map
    RND_TECH_GLOSS_ALPHA = 0x1000,    // gloss map (its alpha)
    RND_TECH_TEXTURE_ALPHA = 0x2000,  // alpha from the base texture
    RND_TECH_ALPHA_TEST = 0x4000,     // alpha testing (set by a section's owner)
};

// The texture slots of a material state.
enum MaterialSlot {
    RND_SLOT_BASE = 0,
    RND_SLOT_SECOND = 1,
    RND_SLOT_THIRD = 2,
    RND_SLOT_LIGHT_MAP = 3,
    RND_SLOT_GLOSS = 4,
    RND_SLOT_REFLECTION = 5,
    RND_SLOT_COUNT = 6,
};

// The material shaders a state's shader index picks.
enum MaterialShader {
    RND_SHADER_STANDARD = 0,
    RND_SHADER_SHADOW_RECEIVER = 1,
    RND_SHADER_VERTEX_ALPHA = 2,
    RND_SHADER_TWO_TEXTURE_PAINT = 3,
    RND_SHADER_DECAL_PAINT = 4,
    RND_SHADER_PAINT = 5,
    RND_SHADER_COLOUR_PAINT = 6,
    RND_SHADER_COUNT = 7,
};

// The compiled form of a mesh section's material that the section hands to
// the driver with its draw batches: technique flags, colours and texture
// slots. compile sets everything but the slots, which the scene code fills
// per item; a section's owner may change the flags (chrome, alpha test) and
// the shader index afterwards. Game thread.
struct MaterialState {
    DeviceTexture* textures[RND_SLOT_COUNT] = {};
    float diffuse[4] = {}; // red, green, blue, opacity
    float specular[3] = {};
    float emissive[3] = {};
    float specularPower = 0.0f;
    float specularStrength = 0.0f;
    std::uint32_t flags = 0; // MaterialTechnique bits
    // Bit 0: alpha from the base texture or translucent; bit 1: material flag
    // 0x2 or a light map.
    std::uint32_t blendClass = 0;
    std::int32_t shader = RND_SHADER_STANDARD;
    std::int16_t baseCoordinates = 0;
    std::int16_t secondCoordinates = 0;
    std::int16_t glossCoordinates = 0;
    // Whether coordinate sets 0 to 2 are read.
    std::uint8_t usedCoordinates[3] = {};
    std::uint8_t litWithoutLightMap = 0;
    std::uint8_t needsMaterialColour = 0;
    std::uint8_t usesLightMap = 0;

    // Compiles the material (the slots stay as they are); returns the flags.
    std::uint32_t compile(const MeshMaterial& material);
};
