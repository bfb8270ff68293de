// Material passes and the drawing of a batch: the shader runs of counting,
// begin and end, and the batch's geometry with its alpha test and light-map
// lighting.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/MaterialPassRun.h"
#include "render/d3d8/MaterialState.h"
#include "render/d3d8/VertexBuffer.h"

namespace {

// Alpha testing of RND_TECH_ALPHA_TEST: pixels with alpha above 56 are drawn.
constexpr std::uint32_t RND_ALPHA_REFERENCE = 56;

// A batch without a material, or with a shader number outside the table, gets the standard shader,
// so the table is never read out of range.
MaterialShaderFunction shader_of(const DrawBatch& batch) {
    int index = batch.material != nullptr ? batch.material->shader : RND_SHADER_STANDARD;
    return rnd_material_shaders[index >= 0 && index < RND_SHADER_COUNT ? index
                                                                       : RND_SHADER_STANDARD];
}

// The flag alone is not enough: without a light-map texture the batch keeps the device's lighting,
// or it would be drawn with no light source at all.
bool lit_by_light_map(const DrawBatch& batch) {
    const MaterialState* m = batch.material;
    return m != nullptr && (m->flags & RND_TECH_LIGHT_MAP) != 0 &&
           m->textures[RND_SLOT_LIGHT_MAP] != nullptr;
}

} // namespace

// Counting, begin and end all run the same shader function; the mode given to the run tells it
// which of the three is wanted. Without a device or batch the answer is 1, not 0, so a caller's
// pass loop still runs once.
int RenderDriver::materialPassCount(DrawBatch* batch) {
    if (d3dDevice == nullptr || batch == nullptr) {
        return 1;
    }
    MaterialPassRun run(*this, *batch, MaterialPassRun::COUNT, 0);
    shader_of (*batch)(run);
    return run.passes();
}

// Sets up one pass, numbered from 0. The geometry is drawn next, and endMaterialPass must follow
// with the same pass number and batch, as drawThroughPasses does.
void RenderDriver::beginMaterialPass(int pass, DrawBatch* batch) {
    if (d3dDevice != nullptr && batch != nullptr) {
        MaterialPassRun run(*this, *batch, MaterialPassRun::BEGIN, pass);
        shader_of (*batch)(run);
    }
}

void RenderDriver::endMaterialPass(int pass, DrawBatch* batch) {
    if (d3dDevice != nullptr && batch != nullptr) {
        MaterialPassRun run(*this, *batch, MaterialPassRun::END, pass);
        shader_of (*batch)(run);
    }
}

// Sends the batch's triangles with whatever states, textures and transforms are current. d3dDevice
// is used without a test, so callers must make sure it exists.
void RenderDriver::drawGeometry(const DrawBatch& batch) {
    VertexBuffer* vertices = batch.vertices;
    if (vertices == nullptr || vertices->d3dBuffer == nullptr) {
        return;
    }
    d3dDevice->setVertexShader(vertices->fvf);
    d3dDevice->setStreamSource(0, vertices->d3dBuffer,
                               static_cast<std::uint32_t>(vertices->stride));
    if (batch.triangleCount > 0) {
        if (batch.indices != nullptr && batch.indices->d3dBuffer != nullptr) {
            // Direct3D adds baseVertex to each index, so the vertex range passed below starts at 0
            // relative to it.
            d3dDevice->setIndices(batch.indices->d3dBuffer, batch.baseVertex);
            d3dDevice->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, batch.vertexCount,
                                            batch.startIndex, batch.triangleCount);
        } else {
            // Without an index buffer the vertices are taken in order from baseVertex, three to a
            // triangle.
            d3dDevice->drawPrimitive(D3DPT_TRIANGLELIST, batch.baseVertex, batch.triangleCount);
        }
    }
    // Strips are drawn in addition to the triangle list. The array has no length, so it must end
    // with an entry whose count is 0.
    for (const DrawStrip* strip = batch.strips; strip != nullptr && strip->count != 0; ++strip) {
        // A strip of fewer than 3 vertices has no triangle.
        if (strip->count >= 3) {
            // Each vertex after the second adds a triangle, so 6 vertices give 4.
            d3dDevice->drawPrimitive(D3DPT_TRIANGLESTRIP, strip->start, strip->count - 2u);
        }
    }
}

// Draws the batch once without running its material shader; the passes belong to the caller or to
// drawThroughPasses.
void RenderDriver::drawSubset(DrawBatch* batch) {
    if (d3dDevice == nullptr || batch == nullptr) {
        return;
    }
    const bool unlit = lit_by_light_map(*batch);
    const bool alphaTest =
        batch->material != nullptr && (batch->material->flags & RND_TECH_ALPHA_TEST) != 0;
    // The light map already holds the light, so device lighting would apply it a second time.
    if (unlit) {
        d3dDevice->setRenderState(D3DRS_LIGHTING, 0);
    }
    if (alphaTest) {
        d3dDevice->setRenderState(D3DRS_ALPHATESTENABLE, 1);
        d3dDevice->setRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        d3dDevice->setRenderState(D3DRS_ALPHAREF, RND_ALPHA_REFERENCE);
    }
    drawGeometry(*batch);
    // The compare function and reference value stay set; they have no effect while the test is
    // off.
    if (alphaTest) {
        d3dDevice->setRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
    // Lighting is set to 1, not to a saved value, so the code relies on it being on outside such
    // draws.
    if (unlit) {
        d3dDevice->setRenderState(D3DRS_LIGHTING, 1);
    }
}

// Lighting is switched once around all passes, not per pass. The caller must have checked the
// device, as nothing here does.
void RenderDriver::drawThroughPasses(DrawBatch& batch) {
    const bool unlit = lit_by_light_map(batch);
    if (unlit) {
        d3dDevice->setRenderState(D3DRS_LIGHTING, 0);
    }
    int passes = materialPassCount(&batch);
    for (int pass = 0; pass < passes; ++pass) {
        beginMaterialPass(pass, &batch);
        drawGeometry(batch);
        endMaterialPass(pass, &batch);
    }
    if (unlit) {
        d3dDevice->setRenderState(D3DRS_LIGHTING, 1);
    }
}
