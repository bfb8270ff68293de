// The standard material shader: one base technique, then the light map, the
// gloss map, and the chrome pass or the environment reflection, spread over as
// many passes as the device's stages and textures need.
#include "host/d3d8/Direct3DDevice8.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/MaterialPassRun.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/rnd_device_objects.h"

namespace {

constexpr std::uint32_t RND_GLOSS_BITS = RND_TECH_GLOSS | RND_TECH_GLOSS_ALPHA;
// The environment's texture factor: the specular colour scaled to 160, not 255.
constexpr float RND_ENVIRONMENT_SCALE = 160.0f;
// White is neutral where a pass multiplies the frame: a fully fogged pixel is multiplied by 1 and
// stays as it was.
constexpr std::uint32_t RND_FOG_WHITE = 0xFFFFFFFFu;
// Black is neutral where a pass adds to the frame, since a fully fogged pixel then adds 0.
constexpr std::uint32_t RND_FOG_BLACK = 0xFF000000u;

DeviceTexture* slot(MaterialPassRun& run, int n) {
    return run.material.textures[n];
}

// Clamps before the cast, so an out-of-range colour saturates and does not spill into the
// neighbouring channel when shifted. The fraction is dropped: 127.5 gives 127.
std::uint32_t byte_of(float value) {
    float clamped = value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value;
    return static_cast<std::uint32_t>(clamped);
}

// The diffuse colour as an opaque 8-bit colour.
std::uint32_t tint_of(const MaterialState& m) {
    return 0xFF000000u | byte_of(m.diffuse[0] * 255.0f) << 16 |
           byte_of(m.diffuse[1] * 255.0f) << 8 | byte_of(m.diffuse[2] * 255.0f);
}

std::uint32_t coordinate_set(std::int16_t set) {
    return set >= 0 ? static_cast<std::uint32_t>(set) : 0u;
}

// Fog colour for an added or multiplied pass, and back.
void pass_fog(MaterialPassRun& run, std::uint32_t colour) {
    if (run.driver.fog().enable != 0) {
        run.renderState(D3DRS_FOGCOLOR, colour);
    }
}

void stored_fog(MaterialPassRun& run) {
    if (run.driver.fog().enable != 0) {
        run.renderState(D3DRS_FOGCOLOR, run.driver.fog().colour);
    }
}

void base_none(MaterialPassRun& run, std::uint32_t flags) {
    if (run.claim(1, 1)) {
        // begin() picks the half of the pass to do: true sets the states up, false puts them back.
        // The other techniques branch on it the same way, so what the first branch changes the
        // second has to undo.
        run.begin() ? run.commonSetup(flags) : run.commonRestore(flags);
    }
}

void base_plain(MaterialPassRun& run, std::uint32_t flags) {
    if (!run.claim(1, 1)) {
        return;
    }
    if (run.begin()) {
        run.commonSetup(flags);
        run.texture(0, slot(run, RND_SLOT_BASE));
        run.coordinates(0, coordinate_set(run.material.baseCoordinates));
        run.colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    } else {
        run.commonRestore(flags);
        run.coordinates(0, 0);
    }
}

void base_tinted(MaterialPassRun& run, std::uint32_t flags) {
    bool acts = run.claim(2, 1);
    run.close();
    if (!acts) {
        return;
    }
    if (run.begin()) {
        run.commonSetup(flags);
        run.renderState(D3DRS_TEXTUREFACTOR, tint_of(run.material));
        DeviceTexture* base = slot(run, RND_SLOT_BASE);
        run.texture(0, base);
        run.coordinates(0, coordinate_set(run.material.baseCoordinates));
        // The texture covers the tint by its own alpha: at alpha 0.25 the result is a quarter
        // texture and three quarters tint. Without a base texture the tint stands alone.
        run.colour(0, base != nullptr ? D3DTOP_BLENDTEXTUREALPHA : D3DTOP_SELECTARG2, D3DTA_TEXTURE,
                   D3DTA_TFACTOR);
        run.renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        // Lighting is multiplied in at a second stage, after the blend, so it shades texture and
        // tint alike.
        run.colour(1, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
    } else {
        run.commonRestore(flags);
        run.renderState(D3DRS_TEXTUREFACTOR, run.driver.textureFactor());
        run.rest(0);
        run.rest(1);
    }
}

void base_modulated(MaterialPassRun& run, std::uint32_t flags) {
    if (!run.claim(2, 2)) {
        return;
    }
    if (run.begin()) {
        run.commonSetup(flags);
        DeviceTexture* base = slot(run, RND_SLOT_BASE);
        // Without a base texture both stages pass the current colour through, so the second
        // texture does not show either.
        std::uint32_t op = base != nullptr ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
        run.texture(0, base);
        run.coordinates(0, coordinate_set(run.material.baseCoordinates));
        run.colour(0, op, D3DTA_TEXTURE, D3DTA_CURRENT);
        run.texture(1, slot(run, RND_SLOT_SECOND));
        run.coordinates(1, coordinate_set(run.material.secondCoordinates));
        run.colour(1, op, D3DTA_TEXTURE, D3DTA_CURRENT);
        // Keeps the alpha that stage 0 left, so the second texture adds colour but no alpha.
        run.alpha(1, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT);
    } else {
        run.commonRestore(flags);
        run.rest(0);
        run.rest(1);
    }
}

void base_by_alpha(MaterialPassRun& run, std::uint32_t flags, bool lightMap) {
    // With a light map the third stage, which multiplies by the diffuse light, is left out because
    // the map supplies the lighting. That stage reads no texture, so three stages still need just
    // two textures.
    if (!run.claim(lightMap ? 2 : 3, 2)) {
        return;
    }
    if (run.begin()) {
        run.commonSetup(flags);
        DeviceTexture* base = slot(run, RND_SLOT_BASE);
        DeviceTexture* second = slot(run, RND_SLOT_SECOND);
        run.texture(0, base);
        run.coordinates(0, coordinate_set(run.material.baseCoordinates));
        run.colour(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
        // The base stands in for a missing second texture; where both coordinate sets are the
        // same, blending it with itself gives the base unchanged.
        run.texture(1, second != nullptr ? second : base);
        run.coordinates(1, coordinate_set(run.material.secondCoordinates));
        run.colour(1, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_CURRENT);
        if (!lightMap) {
            run.colour(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
        }
    } else {
        run.commonRestore(flags);
        run.rest(0);
        run.rest(1);
        if (!lightMap) {
            run.rest(2);
        }
    }
}

void light_map(MaterialPassRun& run) {
    const D3dCaps8& caps = run.driver.capabilities();
    // Fog on a device with fewer than three simultaneous textures sends the light map to a pass of
    // its own.
    bool fogged = run.driver.fog().enable != 0 && caps.maxSimultaneousTextures < 3;
    bool acts = run.claim(2, 1, fogged);
    run.close();
    if (!acts) {
        return;
    }
    const int s = run.stage();
    // Stage 0 means that nothing precedes the light map in this pass, so it has to combine with
    // the frame by blending and not with the current colour.
    const bool own = s == 0;
    if (run.begin()) {
        run.renderState(D3DRS_TEXTUREFACTOR, run.driver.textureFactor());
        run.texture(s, slot(run, RND_SLOT_LIGHT_MAP));
        run.coordinates(s, 1);
        if (own) {
            // The frame is multiplied by the light map.
            run.blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
            run.colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
            pass_fog(run, RND_FOG_WHITE);
        } else {
            // Two stages are used here, as map and factor are multiplied into the current colour
            // one after the other; a pass of its own needs one.
            run.colour(s, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
            run.colour(s + 1, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_CURRENT);
        }
    } else {
        run.rest(s);
        if (own) {
            run.restoreBlend();
            stored_fog(run);
        } else {
            run.rest(s + 1);
        }
    }
}

void gloss(MaterialPassRun& run, std::uint32_t flags, std::uint32_t runFlags) {
    if (!run.claim(1, 1)) {
        return;
    }
    const int s = run.stage();
    const bool own = s == 0;
    const MaterialState& m = run.material;
    if (run.begin()) {
        // Inside a pass the base's colours stay; a pass of its own lights
        // only the highlights.
        D3dMaterial8 material = MaterialPassRun::whiteMaterial();
        if (own) {
            material.diffuse = material.ambient = {0.0f, 0.0f, 0.0f, 1.0f};
            // Both colour sources switch to the black material; vertex colours would otherwise
            // light the base a second time.
            run.renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
            run.renderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
            run.blend(D3DBLEND_ONE, D3DBLEND_ONE);
        } else if ((runFlags & (RND_TECH_MATERIAL_COLOUR | RND_TECH_TRANSLUCENT)) != 0) {
            // setMaterial below replaces the whole material, so the base's own colour is filled in
            // again here; for other techniques white stays.
            material.diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
            material.ambient = material.diffuse;
        }
        const float k = m.specularStrength;
        material.specular = {m.specular[0] * k, m.specular[1] * k, m.specular[2] * k, 1.0f};
        material.power = m.specularPower;
        run.setMaterial(material);
        run.renderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
        run.renderState(D3DRS_SPECULARENABLE, 1);
        std::uint32_t map =
            D3DTA_TEXTURE | ((flags & RND_TECH_GLOSS_ALPHA) != 0 ? D3DTA_ALPHAREPLICATE : 0u);
        run.texture(s, slot(run, RND_SLOT_GLOSS));
        run.coordinates(s, coordinate_set(m.glossCoordinates));
        if (own) {
            run.colour(0, D3DTOP_MODULATE, map, D3DTA_SPECULAR);
        } else {
            // Multiply-add computes argument 0 plus map times specular. With 0.5 so far, a map of
            // 0.8 and a highlight of 0.25, the stage gives 0.7.
            run.colour(s, D3DTOP_MULTIPLYADD, map, D3DTA_SPECULAR);
            run.stageState(s, D3DTSS_COLORARG0, D3DTA_CURRENT);
        }
    } else {
        run.renderState(D3DRS_SPECULARENABLE, 0);
        run.setMaterial(MaterialPassRun::whiteMaterial());
        run.renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        run.renderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
        run.rest(s);
        if (own) {
            run.restoreBlend();
        }
    }
}

void chrome(MaterialPassRun& run) {
    // Asks for a pass of its own in every case, which is why stage 0 is used below without looking
    // at run.stage().
    if (!run.claim(1, 1, true)) {
        return;
    }
    const MaterialState& m = run.material;
    if (run.begin()) {
        // The sum cannot overflow: source 0.5 over a frame value of 0.6 gives 0.5 * 0.4 + 0.6 =
        // 0.8, and a frame at 1 takes nothing more.
        run.blend(D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE);
        D3dMaterial8 material = MaterialPassRun::whiteMaterial();
        material.diffuse = {m.specular[0], m.specular[1], m.specular[2], 1.0f};
        material.ambient = material.diffuse;
        run.setMaterial(material);
        run.renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        run.renderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
        // Reflection vectors are generated in camera space; the inverse view matrix turns them to
        // world space, so the reflection stays fixed to the world as the camera turns.
        const Matrix4* inverse = run.driver.getInverseViewMatrix();
        D3dMatrix transform = rnd_d3d_matrix(*inverse);
        run.texture(0, slot(run, RND_SLOT_REFLECTION));
        run.coordinates(0, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT3, &transform);
    } else {
        run.coordinates(0, 0);
        run.setMaterial(MaterialPassRun::whiteMaterial());
        run.renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        run.renderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
        run.restoreBlend();
    }
}

void environment(MaterialPassRun& run, bool glossMap) {
    // The second stage is for the gloss map and reads what the first leaves in the temporary
    // register, so both are claimed together.
    const int stages = glossMap ? 2 : 1;
    if (!run.claim(stages, stages)) {
        return;
    }
    const int s = run.stage();
    const bool own = s == 0;
    const MaterialState& m = run.material;
    if (run.begin()) {
        const float k = RND_ENVIRONMENT_SCALE;
        // A specular value of 0.5 becomes 80; values above about 1.6 saturate at 255.
        run.renderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | byte_of(m.specular[0] * k) << 16 |
                                                 byte_of(m.specular[1] * k) << 8 |
                                                 byte_of(m.specular[2] * k));
        run.renderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
        D3dMatrix sphere = run.sphereMap();
        run.texture(s, slot(run, RND_SLOT_REFLECTION));
        run.coordinates(s, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT2, &sphere);
        if (own) {
            run.blend(D3DBLEND_ONE, D3DBLEND_ONE);
            pass_fog(run, RND_FOG_BLACK);
        }
        if (glossMap) {
            // The reflection into the temporary register, weighted by the
            // gloss map at the next stage.
            run.colour(s, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
            // Writing to the temporary register leaves the current colour alone, which the next
            // stage needs as the addend when the pass is shared.
            run.stageState(s, D3DTSS_RESULTARG, D3DTA_TEMP);
            run.texture(s + 1, slot(run, RND_SLOT_GLOSS));
            run.coordinates(s + 1, coordinate_set(m.glossCoordinates));
            if (own) {
                run.colour(1, D3DTOP_MODULATE, D3DTA_TEMP, D3DTA_TEXTURE);
            } else {
                run.colour(s + 1, D3DTOP_MULTIPLYADD, D3DTA_TEMP, D3DTA_TEXTURE);
                run.stageState(s + 1, D3DTSS_COLORARG0, D3DTA_CURRENT);
            }
        } else if (own) {
            run.colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
        } else {
            run.colour(s, D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_TFACTOR);
            run.stageState(s, D3DTSS_COLORARG0, D3DTA_CURRENT);
        }
    } else {
        run.renderState(D3DRS_TEXTUREFACTOR, run.driver.textureFactor());
        for (int n = s; n < s + stages; ++n) {
            run.rest(n);
        }
        if (own) {
            run.restoreBlend();
            stored_fog(run);
        }
    }
}

} // namespace

// Runs the parts in a fixed order, and each part's claim decides whether it acts now. The order
// matters: later parts take stage 0 to mean a pass of their own, which holds only if the base has
// claimed first.
void rnd_standard_shader(MaterialPassRun& run) {
    if (run.batch.material == nullptr) {
        run.claim(1, 1);
        return;
    }
    const MaterialState& m = run.material;
    const std::uint32_t flags = m.flags;
    const bool glossMap = (flags & RND_GLOSS_BITS) != 0;
    // A flag without a texture counts as no light map, so base_by_alpha then keeps its diffuse
    // stage.
    const bool lightMap = (flags & RND_TECH_LIGHT_MAP) != 0 && m.textures[RND_SLOT_LIGHT_MAP];
    // The highlights come from the gloss map or not at all under a light map.
    std::uint32_t runFlags = flags;
    if (glossMap || lightMap) {
        // Only the copy loses the bit: commonSetup and commonRestore get it cleared, while the
        // test for the gloss part still reads the material's own flags.
        runFlags &= ~RND_TECH_SPECULAR;
    }
    // The first matching bit wins, so a material with both RND_TECH_SECOND_MODULATES and
    // RND_TECH_TINTED is drawn modulated and base_tinted is not reached.
    if ((flags & RND_TECH_AS_STAGES_STAND) != 0) {
        base_none(run, runFlags);
    } else if ((flags & RND_TECH_SECOND_MODULATES) != 0) {
        base_modulated(run, runFlags);
    } else if ((flags & RND_TECH_SECOND_BY_ALPHA) != 0) {
        base_by_alpha(run, runFlags, lightMap);
    } else if ((flags & RND_TECH_TINTED) != 0) {
        base_tinted(run, runFlags);
    } else {
        base_plain(run, runFlags);
    }
    if (lightMap) {
        light_map(run);
    }
    if (glossMap && (flags & RND_TECH_SPECULAR) != 0) {
        gloss(run, flags, runFlags);
    }
    if ((flags & RND_TECH_CHROME) != 0) {
        chrome(run);
    } else if ((flags & RND_TECH_ENVIRONMENT) != 0) {
        environment(run, glossMap);
    }
}
