// The one-pass material shaders beside the standard one: textured with the
// vertex alpha (2), and the paint shaders (3 to 6) with their pixel shaders.
// Each follows the pass protocol: counting draws nothing, begin sets the
// states, the caller draws the batch once, end puts them back.
#include "host/d3d8/Direct3DDevice8.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/MaterialPassRun.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/VertexBuffer.h"

namespace {

std::uint32_t coordinate_set(std::int16_t set) {
    return set >= 0 ? static_cast<std::uint32_t>(set) : 0u;
}

void stream_of(MaterialPassRun& run) {
    VertexBuffer* vertices = run.batch.vertices;
    if (vertices != nullptr) {
        run.device->setVertexShader(vertices->fvf);
        run.device->setStreamSource(0, vertices->d3dBuffer,
                                    static_cast<std::uint32_t>(vertices->stride));
    }
}

// Which stage takes which texture in each paint shader; -1: none.
struct PaintLayout {
    int second;     // the second texture
    int reflection; // the reflection map
    int program;    // the driver's paint program (0 decal, 1 plain, 2 colour); -1 none
};

PaintLayout layout_of(int shader) {
    switch (shader) {
    case RND_SHADER_DECAL_PAINT:
        return {1, 2, 0};
    case RND_SHADER_PAINT:
        return {-1, 2, 1};
    case RND_SHADER_COLOUR_PAINT:
        return {-1, 1, 2};
    default: // the two-texture paint, whose program is never made
        return {1, -1, -1};
    }
}

} // namespace

void rnd_vertex_alpha_shader(MaterialPassRun& run) {
    if (!run.claim(1, 1)) {
        return;
    }
    const std::uint32_t flags = run.material.flags;
    if (run.begin()) {
        run.commonSetup(flags);
        run.texture(0, run.material.textures[RND_SLOT_BASE]);
        run.coordinates(0, coordinate_set(run.material.baseCoordinates));
        run.colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
        run.alpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
        stream_of(run);
    } else {
        run.alpha(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
        run.commonRestore(flags);
        run.coordinates(0, 0);
    }
}

void rnd_paint_shader(MaterialPassRun& run) {
    if (!run.claim(1, 1)) {
        return;
    }
    const MaterialState& m = run.material;
    const int shader = m.shader;
    const PaintLayout layout = layout_of(shader);
    if (!run.begin()) {
        run.device->setPixelShader(0);
        if (layout.reflection >= 0) {
            run.coordinates(layout.reflection, static_cast<std::uint32_t>(layout.reflection));
        }
        run.commonRestore(m.flags);
        return;
    }
    run.commonSetup(m.flags);
    if (shader == RND_SHADER_COLOUR_PAINT) {
        run.renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    }
    stream_of(run);
    DeviceTexture* base = m.textures[RND_SLOT_BASE];
    run.texture(0, base);
    run.coordinates(0, coordinate_set(m.baseCoordinates));
    if (layout.second >= 0) {
        run.texture(layout.second, m.textures[RND_SLOT_SECOND]);
        run.coordinates(layout.second, coordinate_set(m.secondCoordinates));
    }
    if (layout.reflection >= 0) {
        DeviceTexture* reflection = m.textures[RND_SLOT_REFLECTION];
        if (reflection == nullptr && shader == RND_SHADER_COLOUR_PAINT) {
            reflection = base;
        }
        D3dMatrix sphere = run.sphereMap();
        run.texture(layout.reflection, reflection);
        run.coordinates(layout.reflection, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT2,
                        &sphere);
    }
    const float constants[8] = {m.specular[0], m.specular[1], m.specular[2], 0.0f,
                                m.diffuse[0],  m.diffuse[1],  m.diffuse[2],  m.diffuse[3]};
    run.device->setPixelShaderConstant(0, constants, shader == RND_SHADER_COLOUR_PAINT ? 2 : 1);
    run.device->setPixelShader(layout.program >= 0 ? run.driver.paintShader(layout.program) : 0);
}
