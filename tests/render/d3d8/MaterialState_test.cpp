/*
 * Compiles mesh materials into a MaterialState and checks the technique flags, colours, blend
 * class and coordinate sets that result. Each case starts from a plain material and changes a few
 * fields, so a difference in the result comes from those fields. Compiling needs no device, and
 * one state may be compiled repeatedly, each time replacing the earlier result.
 */
#include "render/d3d8/MaterialState.h"

#include "render/MeshMaterial.h"

#include <gtest/gtest.h>

namespace {

// A material with no textures, white, opaque, no highlights or glow.
MeshMaterial plain() {
    MeshMaterial m = {};
    m.diffuse[0] = 0.25f;
    m.diffuse[1] = 0.5f;
    m.diffuse[2] = 0.75f;
    m.diffuse[3] = 1.0f;
    m.specularStrength = 1.0f;
    // An index of -1 means no texture. Zeroing the struct is not enough, because 0 is a valid
    // index.
    m.baseTexture = m.keptIndex = m.glossTexture = m.reflectionTexture = -1;
    m.secondTexture = m.thirdTexture = m.lightMapTexture = -1;
    return m;
}

TEST(MaterialState, CompilationOfTheTechniqueFlags) {
    // The rows pin thresholds and precedence. Opacity 0.98 is translucent and adds 0x20, while
    // 0.99 still counts as opaque. A tint, flag 0x100, turns an opaque material into 0x400 alone,
    // but is ignored at opacity 0.5, and texture alpha, flag 0x1, overrides it with 0x2000.
    const struct {
        const char* what;
        std::uint32_t flags;
        float opacity;
        float specular;
        std::int16_t MeshMaterial::*index; // set to 3 when given
        std::uint32_t expected;
    } rows[] = {
        {"opacity 0.98", 0, 0.98f, 0, nullptr, 0x1 | 0x20},
        {"opacity 0.99", 0, 0.99f, 0, nullptr, 0x1},
        {"vertex colours (flag 0x10)", 0x10, 0.5f, 0, nullptr, 0},
        {"specular 0.02", 0, 1, 0.02f, nullptr, 0x1 | 0x2},
        {"specular 0.01", 0, 1, 0.01f, nullptr, 0x1},
        {"reflection map", 0, 1, 0, &MeshMaterial::reflectionTexture, 0x1 | 0x4},
        {"second texture, flag 0x20", 0x20, 1, 0, &MeshMaterial::secondTexture, 0x1 | 0x10},
        {"second texture, flag 0x40", 0x40, 1, 0, &MeshMaterial::secondTexture, 0x1 | 0x80},
        {"second texture alone", 0, 1, 0, &MeshMaterial::secondTexture, 0x1},
        {"gloss map", 0, 1, 0, &MeshMaterial::glossTexture, 0x1 | 0x100},
        {"gloss map, flag 0x200", 0x200, 1, 0, &MeshMaterial::glossTexture, 0x1 | 0x1000},
        {"tint on an opaque material", 0x100, 1, 0, nullptr, 0x400},
        {"tint on a translucent material", 0x100, 0.5f, 0, nullptr, 0x1 | 0x20},
        {"tint with texture alpha", 0x101, 1, 0, nullptr, 0x2000},
        {"light map", 0, 1, 0, &MeshMaterial::lightMapTexture, 0x1 | 0x800},
        {"no stage set-up", 0x4, 1, 0, nullptr, 0x1 | 0x40},
        {"texture alpha", 0x1, 0.5f, 0, nullptr, 0x2000},
    };
    for (const auto& row : rows) {
        MeshMaterial m = plain();
        m.flags = row.flags;
        m.diffuse[3] = row.opacity;
        m.specular[1] = row.specular;
        // The member pointer lets a row name the one texture index it sets; a null pointer leaves
        // them all at -1.
        if (row.index != nullptr) {
            m.*row.index = 3;
        }
        MaterialState state;
        EXPECT_EQ(state.compile(m), row.expected) << row.what;
        EXPECT_EQ(state.flags, row.expected) << row.what;
        EXPECT_EQ(state.shader, RND_SHADER_STANDARD) << row.what;
    }
}

TEST(MaterialState, ColoursBlendClassAndCoordinateSets) {
    // A base texture under 0x1 makes the colour the texture's own.
    MeshMaterial m = plain();
    // Index 0 is a real texture, so the flags gain 0x200 and the diffuse colour turns from 0.25,
    // 0.5, 0.75 to white.
    m.baseTexture = 0;
    m.emissive[2] = 0.5f;
    m.specularPower = 12.0f;
    MaterialState state;
    state.compile(m);
    EXPECT_EQ(state.flags, 0x1u | 0x200u);
    EXPECT_EQ(state.diffuse[0], 1.0f);
    EXPECT_EQ(state.diffuse[1], 1.0f);
    EXPECT_EQ(state.diffuse[2], 1.0f);
    EXPECT_EQ(state.diffuse[3], 1.0f);
    EXPECT_EQ(state.emissive[2], 0.5f);
    EXPECT_EQ(state.specularPower, 12.0f);
    EXPECT_EQ(state.blendClass, 0u);
    // A tint keeps the material's colour.
    m.flags = 0x100;
    // The same state is compiled again, so the white from the first run must be overwritten.
    state.compile(m);
    EXPECT_EQ(state.diffuse[0], 0.25f);

    // Blend class: alpha or translucency in bit 0, flag 0x2 or a light map
    // in bit 1; the coordinate sets in use.
    m = plain();
    // Texture alpha sets bit 0 and the light map bit 1, giving class 3. The second texture's
    // coordinate choice marks set 2 as used.
    m.flags = 0x1 | 0x40;
    m.secondTexture = 1;
    m.secondCoordinates = 2;
    m.lightMapTexture = 2;
    state.compile(m);
    EXPECT_EQ(state.blendClass, 3u);
    EXPECT_EQ(state.usedCoordinates[0], 1);
    EXPECT_EQ(state.usedCoordinates[1], 1);
    EXPECT_EQ(state.usedCoordinates[2], 1);
    EXPECT_EQ(state.usesLightMap, 1);
    EXPECT_EQ(state.litWithoutLightMap, 0);
    m = plain();
    // Flag 0x2 without alpha or translucency sets bit 1 alone, so the class is 2.
    m.flags = 0x2;
    state.compile(m);
    EXPECT_EQ(state.blendClass, 2u);
    EXPECT_EQ(state.usedCoordinates[1], 0);
    EXPECT_EQ(state.needsMaterialColour, 0);
    // The gloss map's set counts with specular light only.
    m = plain();
    // With specular at zero the gloss map has nothing to act on and set 2 stays unused; one
    // specular channel at 0.5 is enough to bring it in.
    m.glossTexture = 0;
    m.glossCoordinates = 2;
    state.compile(m);
    EXPECT_EQ(state.usedCoordinates[2], 0);
    m.specular[0] = 0.5f;
    state.compile(m);
    EXPECT_EQ(state.usedCoordinates[2], 1);
}

} // namespace
