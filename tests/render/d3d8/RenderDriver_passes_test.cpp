// Drawing a batch: drawSubset's calls, and the pass protocol of the one-pass
// shaders and the chrome pass, through the record backend's log.
#include "host/d3d8/d3d8_record_log.h"
#include "render/rnd_draw_record.h"
#include "tests/render/RenderDrawFixtures.h"

#include <algorithm>

namespace {

// Counts the lines that begin with the prefix; rfind from position 0 can match only at the start.
int count_of(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The logged lines without the device's resource names: "#3" becomes "#".
std::vector<std::string> unnumbered(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (std::string line : lines) {
        // Each '#' stays and only the digits after it go, so "VertexBuffer#12, 44" becomes
        // "VertexBuffer#, 44". The expected calls then do not depend on how many resources were
        // created earlier.
        for (std::size_t at = line.find('#'); at != std::string::npos;
             at = line.find('#', at + 1)) {
            std::size_t end = at + 1;
            // The cast is needed because isdigit is undefined for negative char values.
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
                ++end;
            }
            line.erase(at + 1, end - at - 1);
        }
        out.push_back(line);
    }
    return out;
}

class DrawSubsetTest : public RndRecordDriverTest {};

// States switched for a draw must be switched back after its last strip: alpha testing goes on and
// off again, lighting off and on again. The whole log is compared, so an extra or reordered call
// fails too.
TEST_F(DrawSubsetTest, IndexedPlainAndStripDrawsWithTheirBrackets) {
    make();
    RndTestQuad quad;
    std::unique_ptr<DeviceTexture> lightMap = rnd_test_texture(*driver, 1, 1, {0xFFFFFFFFu});
    // Each entry is a first vertex and a vertex count. A strip of n vertices makes n - 2
    // triangles, so {4, 5} draws 3 and {12, 3} draws 1, while {10, 2} and {0, 0} make none and
    // must be skipped.
    const DrawStrip strips[] = {{4, 5}, {10, 2}, {12, 3}, {0, 0}};
    // The stride of 44 is 12 bytes of position, 12 of normal, 4 of colour and 16 for two texture
    // coordinate pairs.
    const struct {
        const char* what;
        std::uint32_t flags;
        bool indexed;
        std::uint16_t triangles;
        std::vector<std::string> expected;
    } rows[] = {
        {"indexed, alpha tested",
         RND_TECH_ALPHA_TEST,
         true,
         2,
         {"SetRenderState(ALPHATESTENABLE, 1)", "SetRenderState(ALPHAFUNC, 5)",
          "SetRenderState(ALPHAREF, 56)", "SetVertexShader(XYZ|NORMAL|DIFFUSE|TEX2)",
          "SetStreamSource(0, VertexBuffer#, 44)", "SetIndices(IndexBuffer#, 3)",
          "DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 6, 2)", "DrawPrimitive(TRIANGLESTRIP, 4, 3)",
          "DrawPrimitive(TRIANGLESTRIP, 12, 1)", "SetRenderState(ALPHATESTENABLE, 0)"}},
        {"plain, lit by its light map",
         RND_TECH_LIGHT_MAP,
         false,
         1,
         {"SetRenderState(LIGHTING, 0)", "SetVertexShader(XYZ|NORMAL|DIFFUSE|TEX2)",
          "SetStreamSource(0, VertexBuffer#, 44)", "DrawPrimitive(TRIANGLELIST, 3, 1)",
          "DrawPrimitive(TRIANGLESTRIP, 4, 3)", "DrawPrimitive(TRIANGLESTRIP, 12, 1)",
          "SetRenderState(LIGHTING, 1)"}},
        {"no triangles: the strips alone",
         0,
         true,
         0,
         {"SetVertexShader(XYZ|NORMAL|DIFFUSE|TEX2)", "SetStreamSource(0, VertexBuffer#, 44)",
          "DrawPrimitive(TRIANGLESTRIP, 4, 3)", "DrawPrimitive(TRIANGLESTRIP, 12, 1)"}},
    };
    for (const auto& row : rows) {
        DrawBatch batch = quad.batch;
        batch.indices = row.indexed ? quad.indices.get() : nullptr;
        // An indexed draw passes this to SetIndices and a plain one starts at vertex 3. The strips
        // still start at 4 and 12, so the base is not added to them.
        batch.baseVertex = 3;
        batch.startIndex = 6;
        batch.triangleCount = row.triangles;
        batch.strips = strips;
        quad.material.flags = row.flags;
        // Set in every row, so the flag alone accounts for the lighting calls in the second one.
        quad.material.textures[RND_SLOT_LIGHT_MAP] = lightMap.get();
        d3d_record_log_clear();
        driver->drawSubset(&batch);
        EXPECT_EQ(unnumbered(d3d_record_log_lines()), row.expected) << row.what;
    }
    // A light-map flag without its texture leaves the lighting on.
    quad.material.flags = RND_TECH_LIGHT_MAP;
    quad.material.textures[RND_SLOT_LIGHT_MAP] = nullptr;
    d3d_record_log_clear();
    driver->drawSubset(&quad.batch);
    EXPECT_EQ(count_of(d3d_record_log_lines(), "SetRenderState(LIGHTING"), 0);
}

TEST_F(DrawSubsetTest, OnePassShadersAndTheChromePassDrawOncePerPass) {
    make();
    RndTestQuad quad;
    std::unique_ptr<DeviceTexture> texture = rnd_test_texture(*driver, 1, 1, {0xFFFFFFFFu});
    // Fills every slot, so no shader in the table goes without a texture it might bind.
    for (DeviceTexture*& slot : quad.material.textures) {
        slot = texture.get();
    }
    const struct {
        const char* what;
        int shader;
        std::uint32_t flags;
        int passes;
    } rows[] = {
        {"two-texture paint", RND_SHADER_TWO_TEXTURE_PAINT, 0x1, 1},
        {"decal paint", RND_SHADER_DECAL_PAINT, 0x1, 1},
        {"paint", RND_SHADER_PAINT, 0x1, 1},
        {"colour paint", RND_SHADER_COLOUR_PAINT, 0x1, 1},
        {"vertex alpha", RND_SHADER_VERTEX_ALPHA, 0x1, 1},
        {"shadow receiver", RND_SHADER_SHADOW_RECEIVER, 0x1, 1},
        {"standard with a chrome pass", RND_SHADER_STANDARD, 0x1 | RND_TECH_CHROME, 2},
    };
    for (const auto& row : rows) {
        quad.material.shader = row.shader;
        quad.material.flags = row.flags;
        d3d_record_log_clear();
        // Asking for the count must not draw; the log is checked before the real draw adds to it.
        EXPECT_EQ(driver->materialPassCount(&quad.batch), row.passes) << row.what;
        EXPECT_EQ(count_of(d3d_record_log_lines(), "Draw"), 0) << row.what << ": counting";
        rnd_draw_record(&quad.batch);
        EXPECT_EQ(count_of(d3d_record_log_lines(), "DrawIndexedPrimitive("), row.passes)
            << row.what;
    }
    // The paint shaders set their program and put the stages back after.
    quad.material.shader = RND_SHADER_PAINT;
    // Three different values, so swapped components would show in the logged constant [0.5 0.25 1
    // 0].
    quad.material.specular[0] = 0.5f;
    quad.material.specular[1] = 0.25f;
    quad.material.specular[2] = 1.0f;
    d3d_record_log_clear();
    rnd_draw_record(&quad.batch);
    std::vector<std::string> lines = d3d_record_log_lines();
    EXPECT_EQ(count_of(lines, "SetPixelShader(" + std::to_string(driver->paintShader(1)) + ")"), 1);
    // Being the last line shows that the restoring comes after the draw. The program is also taken
    // off exactly once.
    EXPECT_EQ(lines.back(), "SetRenderState(AMBIENTMATERIALSOURCE, 1)");
    EXPECT_EQ(count_of(lines, "SetPixelShader(0)"), 1);
    EXPECT_EQ(count_of(lines, "SetPixelShaderConstant(0, [0.5 0.25 1 0], 1)"), 1);
}

} // namespace
