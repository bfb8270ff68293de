/*
 * Translates a mesh material into the compact state that the draw code reads: technique bits,
 * colours, blend class and the coordinate sets in use. The bits are gathered in a local word
 * first, because later decisions test and sometimes clear earlier ones; the fields are then
 * derived from the finished word. Texture indices in the source count as absent at -1, and the
 * texture slots are not touched here.
 */
#include "render/d3d8/MaterialState.h"

#include "render/MeshMaterial.h"

namespace {

// Colours at or below this are black.
constexpr float RND_COLOUR_THRESHOLD = 0.01f;
// Opacity below this makes a material translucent.
constexpr float RND_OPAQUE = 0.99f;

bool any_above(const float* colour, int count) {
    for (int n = 0; n < count; ++n) {
        if (colour[n] > RND_COLOUR_THRESHOLD) {
            return true;
        }
    }
    return false;
}

void copy(float* to, const float* from, int count) {
    for (int n = 0; n < count; ++n) {
        to[n] = from[n];
    }
}

// Set numbers outside 0 to 2 are ignored, so a material with an unusual set number cannot write
// past the three flags.
void mark(std::uint8_t* used, int set) {
    if (set >= 0 && set < 3) {
        used[set] = 1;
    }
}

} // namespace

std::uint32_t MaterialState::compile(const MeshMaterial& m) {
    const std::uint32_t f = m.flags;
    std::uint32_t t = 0;
    const std::uint32_t vertexColours =
        RND_MATERIAL_TEXTURE_ALPHA | RND_MATERIAL_BLEND_CLASS_2 | RND_MATERIAL_VERTEX_COLOUR;
    if ((f & vertexColours) == 0) {
        t |= RND_TECH_MATERIAL_COLOUR;
    }
    if (any_above(m.specular, 3)) {
        t |= RND_TECH_SPECULAR;
    }
    if (m.reflectionTexture != -1) {
        t |= RND_TECH_ENVIRONMENT;
    }
    if (m.secondTexture != -1) {
        // Modulation wins when both flags are set. With neither flag the second texture gets no
        // technique, and its coordinate set is not marked below.
        if ((f & RND_MATERIAL_SECOND_MODULATES) != 0) {
            t |= RND_TECH_SECOND_MODULATES;
        } else if ((f & RND_MATERIAL_SECOND_BY_ALPHA) != 0) {
            t |= RND_TECH_SECOND_BY_ALPHA;
        }
    }
    // Must run before the tint step, which can clear the material colour bit. Opacity 0.5 without
    // vertex colours gives translucent; 0.995 stays opaque.
    if ((t & RND_TECH_MATERIAL_COLOUR) != 0 && m.diffuse[3] < RND_OPAQUE) {
        t |= RND_TECH_TRANSLUCENT;
    }
    if ((f & RND_MATERIAL_AS_STAGES_STAND) != 0) {
        t |= RND_TECH_AS_STAGES_STAND;
    }
    if (m.glossTexture != -1) {
        t |= (f & RND_MATERIAL_GLOSS_ALPHA) != 0 ? RND_TECH_GLOSS_ALPHA : RND_TECH_GLOSS;
    }
    if (any_above(m.emissive, 3)) {
        t |= RND_TECH_EMISSIVE;
    }
    // A tint gives way to texture alpha and to translucency. Clearing the material colour bit also
    // keeps the diffuse colour from being whitened below and leaves needsMaterialColour at 0.
    if ((f & RND_MATERIAL_TINTED) != 0 && (f & RND_MATERIAL_TEXTURE_ALPHA) == 0 &&
        (t & RND_TECH_TRANSLUCENT) == 0) {
        t = (t | RND_TECH_TINTED) & ~RND_TECH_MATERIAL_COLOUR;
    }
    if (m.lightMapTexture != -1) {
        t |= RND_TECH_LIGHT_MAP;
    }
    if ((f & RND_MATERIAL_TEXTURE_ALPHA) != 0) {
        t |= RND_TECH_TEXTURE_ALPHA;
    }

    copy(diffuse, m.diffuse, 4);
    copy(specular, m.specular, 3);
    copy(emissive, m.emissive, 3);
    specularPower = m.specularPower;
    specularStrength = m.specularStrength;
    // A textured material colour is the texture's own; a tint keeps the colour.
    if (m.baseTexture != -1 && (t & RND_TECH_MATERIAL_COLOUR) != 0) {
        // Only red, green and blue become white; the opacity in diffuse[3] is kept, so a textured
        // translucent material still fades.
        diffuse[0] = diffuse[1] = diffuse[2] = 1.0f;
    }
    flags = t;
    shader = RND_SHADER_STANDARD;
    baseCoordinates = m.baseCoordinates;
    secondCoordinates = m.secondCoordinates;
    glossCoordinates = m.glossCoordinates;
    // The two bits are independent: an opaque material with a light map gives 2, and one with
    // texture alpha as well gives 3.
    blendClass = ((t & (RND_TECH_TEXTURE_ALPHA | RND_TECH_TRANSLUCENT)) != 0 ? 1u : 0u) |
                 ((f & RND_MATERIAL_BLEND_CLASS_2) != 0 || (t & RND_TECH_LIGHT_MAP) != 0 ? 2u : 0u);
    bool lightMap = (t & RND_TECH_LIGHT_MAP) != 0;
    litWithoutLightMap = lightMap ? 0 : 1;
    needsMaterialColour = (t & (RND_TECH_MATERIAL_COLOUR | RND_TECH_TRANSLUCENT)) != 0 ? 1 : 0;
    usesLightMap = lightMap ? 1 : 0;
    usedCoordinates[0] = usedCoordinates[1] = usedCoordinates[2] = 0;
    mark(usedCoordinates, baseCoordinates);
    if ((t & (RND_TECH_SECOND_MODULATES | RND_TECH_SECOND_BY_ALPHA)) != 0) {
        mark(usedCoordinates, secondCoordinates);
    }
    if (lightMap) {
        // The light map marks set 1 whatever sets the material names.
        mark(usedCoordinates, 1);
    }
    // The gloss map's set counts only when there is a specular colour; a gloss texture on a
    // material without one marks nothing.
    if ((t & (RND_TECH_GLOSS | RND_TECH_GLOSS_ALPHA)) != 0 && (t & RND_TECH_SPECULAR) != 0) {
        mark(usedCoordinates, glossCoordinates);
    }
    return t;
}
