#pragma once

#include <cstdint>

// The material record of a mesh section: the section header of the mesh file
// (136 bytes, little-endian, read and written field by field at the offsets
// noted), compiled into the section's MaterialState when its material is
// set. Texture indices select entries of the texture list of the render
// object that draws the mesh; -1 is none.
struct MeshMaterial {
    std::int32_t headerSize;        // 0: bytes of the header
    float diffuse[4];               // 4: red, green, blue, opacity
    float specular[3];              // 20
    float specularStrength;         // 32: scales the specular colour (by 0.8 more when lit)
    float specularPower;            // 36
    std::uint32_t flags;            // 40: RND_MATERIAL_ bits
    std::int16_t baseTexture;       // 44
    std::int16_t keptIndex;         // 46: carried with the material, not read
    std::int16_t glossTexture;      // 48
    std::int16_t reflectionTexture; // 50: environment reflection
    std::int16_t secondTexture;     // 52
    std::int16_t thirdTexture;      // 54
    std::int16_t lightMapTexture;   // 56
    std::int32_t vertexSize;        // 60: vertex record size of the mesh file
    std::int16_t bones[3];          // 64: the bones whose matrices blend the vertices
    std::int16_t baseCoordinates;   // 70: coordinate set of the base texture (0 to 2)
    std::int16_t secondCoordinates; // 72: of the second texture
    std::int16_t coordinates74;     // 74: coordinate sets carried, not read
    std::int16_t coordinates76;     // 76
    std::int16_t index78;           // 78: carried, not read
    std::uint32_t words[2];         // 80: carried, not read
    std::int16_t glossCoordinates;  // 88: coordinate set of the gloss map
    float emissive[3];              // 92
    std::uint8_t reserved[32];      // 104
};

// The size of the record in the mesh file.
constexpr int RND_MESH_MATERIAL_BYTES = 136;

// Bits of MeshMaterial::flags.
enum MeshMaterialFlag : std::uint32_t {
    RND_MATERIAL_TEXTURE_ALPHA = 0x1,     // alpha from the base texture
    RND_MATERIAL_BLEND_CLASS_2 = 0x2,     // blend class bit 1, as a light map gives
    RND_MATERIAL_AS_STAGES_STAND = 0x4,   // no stage set-up
    RND_MATERIAL_LONG_HEADER = 0x8,       // the header's length stands at offset 66
    RND_MATERIAL_VERTEX_COLOUR = 0x10,    // vertex colours are used
    RND_MATERIAL_SECOND_MODULATES = 0x20, // the second texture modulates the base
    RND_MATERIAL_SECOND_BY_ALPHA = 0x40,  // the second texture over the base by its alpha
    RND_MATERIAL_TINTED = 0x100,          // the diffuse colour through the base's alpha
    RND_MATERIAL_GLOSS_ALPHA = 0x200,     // the gloss map's alpha is the gloss
};
