/*
 * Gives material shader functions the means to lay out their texture stages over passes and to set
 * and restore device state. A shader claims stages for each of its effects; claim assigns them to
 * a pass and answers whether that is the pass now being drawn. In COUNT mode it answers false and
 * only the pass bookkeeping advances. The commonSetup and commonRestore pair, called with the same
 * flags, brackets the colours and alpha that materials share.
 */
#include "render/d3d8/MaterialPassRun.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/rnd_device_objects.h"

#include <cmath>

namespace {

// Any one of these flags makes commonSetup set a device material and commonRestore put the white
// one back.
constexpr std::uint32_t RND_LIT_COLOURS =
    RND_TECH_MATERIAL_COLOUR | RND_TECH_SPECULAR | RND_TECH_TRANSLUCENT | RND_TECH_EMISSIVE;
// The share of the specular colour that vertex lighting gives.
constexpr float RND_SPECULAR_SHARE = 0.8f;
constexpr float RND_PI = 3.1415927f;

MaterialState& state_of(DrawBatch& batch) {
    // Batches without a material share this single object, so a write through the reference would
    // show in all of them.
    static MaterialState none;
    return batch.material != nullptr ? *batch.material : none;
}

int at_least_one(std::uint32_t value) {
    return value > 0 ? static_cast<int>(value) : 1;
}

} // namespace

// Should the list be shorter than RND_SHADER_COUNT, the remaining entries would be null function
// pointers.
const MaterialShaderFunction rnd_material_shaders[RND_SHADER_COUNT] = {
    rnd_standard_shader, rnd_shadow_receiver_shader, rnd_vertex_alpha_shader, rnd_paint_shader,
    rnd_paint_shader,    rnd_paint_shader,           rnd_paint_shader,
};

MaterialPassRun::MaterialPassRun(RenderDriver& d, DrawBatch& b, Mode mode, int pass)
    : driver(d), batch(b), material(state_of(b)), device(d.device()), mode_(mode), wanted_(pass) {}

bool MaterialPassRun::claim(int stages, int textures, bool ownPass) {
    const D3dCaps8& caps = driver.capabilities();
    // The very first claim never opens a new pass, even when it exceeds the limits. With limits of
    // 2 stages and 2 textures and both counters at 0, three claims of one stage and one texture
    // each get stages 0 and 1 of one pass and stage 0 of the next.
    if (claimedAny_ &&
        (ownPass || closed_ || nextStage_ + stages > at_least_one(caps.maxTextureBlendStages) ||
         textures_ + textures > at_least_one(caps.maxSimultaneousTextures))) {
        ++pass_;
        nextStage_ = 0;
        textures_ = 0;
    }
    claimedAny_ = true;
    closed_ = false;
    // Keeps the first stage of this claim, before the counter moves past it.
    claimed_ = nextStage_;
    nextStage_ += stages;
    textures_ += textures;
    // The counters have moved on whatever the answer, so counting and drawing number the passes
    // alike as long as the claims come in the same order.
    return mode_ != COUNT && pass_ == wanted_;
}

void MaterialPassRun::texture(int stage, DeviceTexture* t) {
    device->setTexture(static_cast<std::uint32_t>(stage), t != nullptr ? t->d3dTexture : nullptr);
}

void MaterialPassRun::stageState(int stage, D3dTextureStageState state, std::uint32_t value) {
    device->setTextureStageState(static_cast<std::uint32_t>(stage), state, value);
}

void MaterialPassRun::renderState(D3dRenderState state, std::uint32_t value) {
    device->setRenderState(state, value);
}

void MaterialPassRun::colour(int stage, std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    stageState(stage, D3DTSS_COLOROP, op);
    stageState(stage, D3DTSS_COLORARG1, arg1);
    stageState(stage, D3DTSS_COLORARG2, arg2);
}

void MaterialPassRun::alpha(int stage, std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    stageState(stage, D3DTSS_ALPHAOP, op);
    stageState(stage, D3DTSS_ALPHAARG1, arg1);
    stageState(stage, D3DTSS_ALPHAARG2, arg2);
}

void MaterialPassRun::coordinates(int stage, std::uint32_t index, std::uint32_t transformFlags,
                                  const D3dMatrix* transform) {
    stageState(stage, D3DTSS_TEXCOORDINDEX, index);
    stageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, transformFlags);
    // Without a matrix the stage keeps the transform set before.
    if (transform != nullptr) {
        device->setTransform(D3DTS_TEXTURE0 + static_cast<std::uint32_t>(stage), transform);
    }
}

void MaterialPassRun::rest(int stage) {
    // Stage 0 multiplies the texture by the current colour, which at stage 0 is the diffuse
    // colour, and takes its alpha from the texture. Higher stages are switched off.
    colour(stage, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    alpha(stage, stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    stageState(stage, D3DTSS_RESULTARG, D3DTA_CURRENT);
    coordinates(stage, static_cast<std::uint32_t>(stage));
}

D3dMaterial8 MaterialPassRun::whiteMaterial() {
    // The empty initialiser leaves specular, emissive and power at 0.
    D3dMaterial8 white = {};
    white.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    white.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    return white;
}

void MaterialPassRun::setMaterial(const D3dMaterial8& m) {
    device->setMaterial(&m);
}

void MaterialPassRun::blend(std::uint32_t source, std::uint32_t destination) {
    renderState(D3DRS_ALPHABLENDENABLE, 1);
    renderState(D3DRS_SRCBLEND, source);
    renderState(D3DRS_DESTBLEND, destination);
}

void MaterialPassRun::restoreBlend() {
    driver.restoreBlendState();
}

void MaterialPassRun::commonSetup(std::uint32_t flags) {
    D3dMaterial8 m = whiteMaterial();
    const float* d = material.diffuse;
    if ((flags & (RND_TECH_MATERIAL_COLOUR | RND_TECH_TRANSLUCENT)) != 0) {
        m.diffuse = {d[0], d[1], d[2], d[3]};
        m.ambient = m.diffuse;
        renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        renderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    }
    if ((flags & RND_TECH_TRANSLUCENT) != 0) {
        // The translucent alpha is the material's diffuse alpha, multiplied by the texture's when
        // that counts too; otherwise SELECTARG2 picks the diffuse alpha alone.
        alpha(0, (flags & RND_TECH_TEXTURE_ALPHA) != 0 ? D3DTOP_MODULATE : D3DTOP_SELECTARG2,
              D3DTA_TEXTURE, D3DTA_DIFFUSE);
    } else if ((flags & RND_TECH_TEXTURE_ALPHA) != 0) {
        alpha(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    }
    if ((flags & RND_TECH_SPECULAR) != 0) {
        // A strength of 0.5 gives k = 0.4, so a specular component of 1 reaches the device as 0.4.
        const float k = material.specularStrength * RND_SPECULAR_SHARE;
        const float* s = material.specular;
        m.specular = {s[0] * k, s[1] * k, s[2] * k, 1.0f};
        m.power = material.specularPower;
        renderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
        renderState(D3DRS_SPECULARENABLE, 1);
    }
    if ((flags & RND_LIT_COLOURS) != 0) {
        // The translucent flag alone copied the whole diffuse colour above just for its alpha. A
        // diffuse of (0.5, 0.2, 0.1, 0.3) becomes (1, 1, 1, 0.3) with only that flag, and (0.5,
        // 0.2, 0.1, 1) with only the material colour flag.
        if ((flags & RND_TECH_MATERIAL_COLOUR) == 0) {
            m.diffuse = m.ambient = {1.0f, 1.0f, 1.0f, m.diffuse.a};
        }
        if ((flags & RND_TECH_TRANSLUCENT) == 0) {
            m.diffuse.a = m.ambient.a = 1.0f;
        }
        if ((flags & RND_TECH_EMISSIVE) != 0) {
            const float* e = material.emissive;
            m.emissive = {e[0], e[1], e[2], 1.0f};
        }
        setMaterial(m);
    }
}

void MaterialPassRun::commonRestore(std::uint32_t flags) {
    if ((flags & RND_TECH_SPECULAR) != 0) {
        renderState(D3DRS_SPECULARENABLE, 0);
    }
    if ((flags & RND_LIT_COLOURS) != 0) {
        setMaterial(whiteMaterial());
        // Diffuse and ambient come from the vertex colour again instead of the material.
        renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        renderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    }
    if ((flags & (RND_TECH_TRANSLUCENT | RND_TECH_TEXTURE_ALPHA)) != 0) {
        // These are the alpha settings that rest gives stage 0.
        alpha(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    }
}

D3dMatrix MaterialPassRun::sphereMap() const {
    const Matrix4* view = driver.getViewMatrix();
    D3dMatrix m = {};
    // Halving the coordinates brings a range of -1 to 1 down to -0.5 to 0.5.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 0.5f;
    if (view != nullptr) {
        // The horizontal shift follows the view's turn: view entries of 0 and 1 give no shift,
        // while 1 and 0 give an angle of pi / 2 and a shift of -0.5. Without a view matrix the
        // shift stays 0.
        m.m[3][0] = -std::atan2(view->m[0][2], view->m[2][2]) / RND_PI;
    }
    return m;
}
