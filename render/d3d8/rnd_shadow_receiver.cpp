// The projected-shadow receiver (material shader 1): one pass that darkens the
// frame where the current shadow map is white, below the light's height.
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3dx/d3dx_matrix.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/MaterialPassRun.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/VertexBuffer.h"
#include "render/d3d8/rnd_device_objects.h"

namespace {

// The receiver's diffuse colour: how much of the frame a full shadow takes.
constexpr float RND_SHADOW_COLOUR[3] = {0.76f, 0.84f, 0.87f};

// Camera space to the step texture's coordinates: u = (world height - light
// height) / extent + 0.5, v = 0.5.
D3dMatrix step_transform(RenderDriver& driver) {
    // A tiny or negative extent is replaced by 1, which keeps the divisions below from blowing up.
    const float extent = driver.shadowExtent() > 0.0001f ? driver.shadowExtent() : 1.0f;
    Matrix4 height = {};
    // With row vectors, element [1][0] carries world height into u. For extent 10 and a light at
    // height 20, the offset is 0.5 - 2 = -1.5, so height 15 gives u = 0, 20 gives 0.5 and 25 gives
    // 1.
    height.m[1][0] = 1.0f / extent;
    height.m[3][0] = 0.5f - driver.shadowLightPosition()[1] / extent;
    height.m[3][1] = 0.5f;
    height.m[3][3] = 1.0f;
    const Matrix4* inverse = driver.getInverseViewMatrix();
    D3dMatrix a = rnd_d3d_matrix(*inverse);
    D3dMatrix b = rnd_d3d_matrix(height);
    D3dMatrix out;
    // The inverse view comes first: the generated coordinates are in camera space and must be
    // world positions before their height is read.
    d3dx_matrix_multiply(&out, &a, &b);
    return out;
}

void sampling(MaterialPassRun& run, int stage, std::uint32_t address, std::uint32_t minify,
              std::uint32_t magnify, std::uint32_t mip) {
    run.stageState(stage, D3DTSS_ADDRESSU, address);
    run.stageState(stage, D3DTSS_ADDRESSV, address);
    run.stageState(stage, D3DTSS_ADDRESSW, address);
    run.stageState(stage, D3DTSS_MINFILTER, minify);
    run.stageState(stage, D3DTSS_MAGFILTER, magnify);
    run.stageState(stage, D3DTSS_MIPFILTER, mip);
}

} // namespace

void rnd_shadow_receiver_shader(MaterialPassRun& run) {
    // When the claim answers false, no state is touched.
    if (!run.claim(2, 2)) {
        return;
    }
    RenderDriver& driver = run.driver;
    // Read afresh on each call, so the fog switch must not change between the begin and end calls,
    // or the fog colour would not be put back.
    const bool fogged = driver.fog().enable != 0;
    if (!run.begin()) {
        if (fogged) {
            run.renderState(D3DRS_FOGCOLOR, driver.fog().colour);
        }
        run.coordinates(0, 0);
        run.coordinates(1, 1);
        // Both stages return to wrapping and linear filtering, whatever they had before this pass.
        for (int stage = 0; stage < 2; ++stage) {
            sampling(run, stage, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
        }
        run.rest(1);
        run.restoreBlend();
        run.setMaterial(MaterialPassRun::whiteMaterial());
        run.renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        run.renderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
        return;
    }
    if (fogged) {
        // The blend multiplies the frame by one minus the source, so black leaves it alone. Black
        // fog therefore makes the shadow fade with distance instead of tinting the frame.
        run.renderState(D3DRS_FOGCOLOR, 0xFF000000u);
    }
    D3dMatrix shadow = rnd_d3d_matrix(driver.shadowTextureMatrix());
    run.texture(0, driver.getShadowTexture());
    // Clamping keeps the map from repeating over surfaces outside its projection.
    sampling(run, 0, D3DTADDRESS_CLAMP, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
    run.coordinates(0, D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT2, &shadow);
    // At stage 0 the current colour is the lit diffuse colour, so the map scales the receiver
    // colour.
    run.colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    D3dMaterial8 receiver = {};
    // At full light, white in both textures keeps 1 - 0.76 = 0.24 of the frame's red, and black in
    // either one keeps all of it.
    receiver.diffuse = {RND_SHADOW_COLOUR[0], RND_SHADOW_COLOUR[1], RND_SHADOW_COLOUR[2], 1.0f};
    run.setMaterial(receiver);
    // Lighting has to take its colours from the material set above; vertex colours would otherwise
    // replace the shadow colour.
    run.renderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    run.renderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    // The frame is darkened where the map is white.
    run.blend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
    D3dMatrix step = step_transform(driver);
    run.texture(1, driver.stepTexture());
    // Heights more than half an extent from the light give u outside 0 to 1; clamping holds them
    // at the edge texel, where wrapping would repeat the step.
    sampling(run, 1, D3DTADDRESS_CLAMP, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_NONE);
    run.coordinates(1, D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT2, &step);
    run.colour(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    VertexBuffer* vertices = run.batch.vertices;
    if (vertices != nullptr) {
        run.device->setVertexShader(vertices->fvf);
        run.device->setStreamSource(0, vertices->d3dBuffer,
                                    static_cast<std::uint32_t>(vertices->stride));
    }
}
