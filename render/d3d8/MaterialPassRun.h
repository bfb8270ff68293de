#pragma once

#include "host/d3d8/D3dLight8.h"
#include "host/d3d8/d3d8_draw_types.h"
#include "render/d3d8/MaterialState.h"

class Direct3DDevice8;
class DeviceTexture;
class RenderDriver;
struct DrawBatch;

// One run of a batch's material shader: counting its passes, or setting
// (begin) or putting back (end) the states of one pass.
//
// Every technique, in the order its shader runs them, claims the texture
// stages and textures it needs. A technique that asks for a pass of its own,
// follows one that closed its pass, or would need a stage beyond the device's
// MaxTextureBlendStages or a texture beyond its MaxSimultaneousTextures starts
// a new pass (stages and textures from 0), drawn blended over the ones
// before. A technique sets or restores states only in the pass asked for; in
// counting mode nothing is set and the last pass number + 1 is the count.
//
// Between passes the stages rest as Direct3D starts them: stage 0 modulates
// its texture and the diffuse colour with the texture's alpha, the others are
// off; each technique puts back what it changed.
class MaterialPassRun {
public:
    enum Mode { COUNT, BEGIN, END };

    MaterialPassRun(RenderDriver& driver, DrawBatch& batch, Mode mode, int pass);

    // Claims stages and textures for the next technique. Result: whether it
    // acts now (begin or end mode, in the pass asked for).
    bool claim(int stages, int textures, bool ownPass = false);
    // The technique that claimed last closes its pass.
    void close() { closed_ = true; }
    // The first stage the last claim gave (0: it opened its pass).
    int stage() const { return claimed_; }
    int passes() const { return pass_ + 1; }
    bool begin() const { return mode_ == BEGIN; }

    RenderDriver& driver;
    DrawBatch& batch;
    MaterialState& material;
    Direct3DDevice8* device;

    // Stage and render states, textures and materials on the device.
    void texture(int stage, DeviceTexture* texture);
    void colour(int stage, std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2);
    void alpha(int stage, std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2);
    void stageState(int stage, D3dTextureStageState state, std::uint32_t value);
    void renderState(D3dRenderState state, std::uint32_t value);
    // Coordinates from a vertex set or generated (TEXCOORDINDEX), transformed
    // by the matrix when a count is given.
    void coordinates(int stage, std::uint32_t index, std::uint32_t transformFlags = D3DTTFF_DISABLE,
                     const D3dMatrix* transform = nullptr);
    // The stage's colour, alpha and coordinates back to rest.
    void rest(int stage);
    void setMaterial(const D3dMaterial8& material);
    // White diffuse and ambient, no specular or emissive colour, power 0.
    static D3dMaterial8 whiteMaterial();
    // Blending on with the factors, and back to the driver's mirror.
    void blend(std::uint32_t source, std::uint32_t destination);
    void restoreBlend();

    // The material set-up every base technique and paint shader shares:
    // the material's colours as the flags ask, the base stage's alpha, the
    // specular light; and its restore.
    void commonSetup(std::uint32_t flags);
    void commonRestore(std::uint32_t flags);

    // The sphere map's texture transform: 0.5 on the diagonal, the x
    // translation -atan2(view[0][2], view[2][2]) / pi.
    D3dMatrix sphereMap() const;

private:
    Mode mode_;
    int wanted_;
    int pass_ = 0;
    int nextStage_ = 0;
    int textures_ = 0;
    int claimed_ = 0;
    bool closed_ = false;
    bool claimedAny_ = false;
};

// A material shader: runs its techniques on the run.
using MaterialShaderFunction = void (*)(MaterialPassRun& run);

// The shaders by index (MaterialShader).
void rnd_standard_shader(MaterialPassRun& run);
void rnd_shadow_receiver_shader(MaterialPassRun& run);
void rnd_vertex_alpha_shader(MaterialPassRun& run);
void rnd_paint_shader(MaterialPassRun& run);
extern const MaterialShaderFunction rnd_material_shaders[RND_SHADER_COUNT];
