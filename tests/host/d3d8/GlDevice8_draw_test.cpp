/*
 * Draws lit and unlit quads through a Direct3D 8 device and compares pixels read back from its
 * back buffer with colours worked out by hand. The fixture starts the device, look() sets the
 * projection and quad() builds, draws and frees a vertex buffer; quad() leaves the scene calls to
 * the test, so it belongs between beginScene and endScene. Render states, lights and the material
 * stay set on the device from one draw to the next, so the order of the steps within a test
 * matters.
 */
#include "host/d3d8/GlDevice8.h"

#include "host/d3dx/d3dx_matrix.h"
#include "tests/host/d3d8/D3dTestDevice.h"
#include "tests/host/d3d8/D3dTestDraw.h"

#include <cmath>

namespace {

// The fields follow the order LIT_FVF implies: position, normal, then diffuse colour. A field
// moved or added here must be matched in the FVF, since the stride is sizeof(LitVertex).
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t diffuse;
};
constexpr std::uint32_t LIT_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

constexpr std::uint32_t CLEAR = 0xFF102030u;
constexpr int SIZE = 64;

// A GL device on a 64 x 64 window, an orthographic view of a half-width
// 'extent' box looking down -z, and a quad facing +z at z = -1.
class GlDrawTest : public D3dDeviceTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(false, SIZE)); }

    // With near 0 and far 10, a quad at z = -1 gets depth 0.1 and one at z = -2 gets 0.2. A quad
    // drawn with the same extent fills the window.
    void look(float extent) {
        D3dMatrix projection;
        d3dx_matrix_ortho_rh(&projection, 2 * extent, 2 * extent, 0.0f, 10.0f);
        ASSERT_EQ(device->setTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    }

    // Draws a quad of half-width extent at depth z in the colour.
    void quad(float extent, float z, std::uint32_t colour) {
        // Strip order: top left, top right, bottom left, bottom right. The first triangle runs
        // clockwise as the viewer sees it, so the default culling of counter-clockwise faces keeps
        // it.
        std::vector<LitVertex> v = {
            {-extent, extent, z, 0, 0, 1, colour},
            {extent, extent, z, 0, 0, 1, colour},
            {-extent, -extent, z, 0, 0, 1, colour},
            {extent, -extent, z, 0, 0, 1, colour},
        };
        Direct3DVertexBuffer8* buffer = d3d_test_vertices(device, v, LIT_FVF);
        device->setVertexShader(LIT_FVF);
        device->setStreamSource(0, buffer, sizeof(LitVertex));
        EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        // Unbound first, so the stream no longer refers to the buffer when the test gives up its
        // reference.
        device->setStreamSource(0, nullptr, 0);
        buffer->release();
    }

    std::uint32_t centre() { return d3d_test_pixel(device, SIZE / 2, SIZE / 2); }

    void whiteMaterial() {
        D3dMaterial8 white = {};
        white.diffuse = {1, 1, 1, 1};
        white.ambient = {1, 1, 1, 1};
        device->setMaterial(&white);
    }
};

// The three channels differ, so a swapped or wrongly scaled channel shows up. Constant attenuation
// 1 means no falloff with distance unless a test changes it.
D3dLight8 light_of(std::uint32_t type) {
    D3dLight8 light = {};
    light.type = type;
    light.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    light.range = 100.0f;
    light.attenuation0 = 1.0f;
    return light;
}

TEST_F(GlDrawTest, LightsOfEachKindOnAWhiteQuad) {
    const float turn = 60.0f * 3.14159265f / 180.0f;
    D3dLight8 directional = light_of(D3DLIGHT_DIRECTIONAL);
    directional.direction = {0, 0, -1};
    D3dLight8 turned = directional;
    // The cosine of the angle to the normal is 0.5, which halves (255, 128, 64) to (128, 64, 32).
    turned.direction = {std::sin(turn), 0, -std::cos(turn)};
    D3dLight8 point = light_of(D3DLIGHT_POINT);
    point.position = {0, 0, 1};
    point.attenuation0 = 0.0f;
    // The light at z = 1 is 2 units from the quad at z = -1, so attenuation is 1 / (0 + 1 * 2) =
    // 0.5.
    point.attenuation1 = 1.0f;
    D3dLight8 pastRange = point;
    // 1.5 is less than the distance of 2, so the light adds nothing.
    pastRange.range = 1.5f;
    D3dLight8 spot = light_of(D3DLIGHT_SPOT);
    spot.position = {0, 0, 1};
    spot.direction = {0, 0, -1};
    // Theta and phi are full cone angles: the cones reach 0.25 and 0.5 radians from the axis.
    // Tilting the axis by 0.8 below puts the quad outside the outer one.
    spot.theta = 0.5f;
    spot.phi = 1.0f;
    spot.falloff = 1.0f;
    D3dLight8 outsidePhi = spot;
    outsidePhi.direction = {std::sin(0.8f), 0, -std::cos(0.8f)};
    static const std::uint32_t full = d3d_test_rgb(255, 128, 64);
    const struct {
        const char* what;
        D3dLight8 light;
        std::uint32_t expected;
    } rows[] = {
        {"directional along -z", directional, full},
        {"turned 60 degrees about y", turned, d3d_test_rgb(128, 64, 32)},
        {"point two units away, attenuation (0, 1, 0)", point, d3d_test_rgb(128, 64, 32)},
        {"point past its range", pastRange, d3d_test_rgb(0, 0, 0)},
        {"spot inside theta", spot, full},
        {"spot outside phi", outsidePhi, d3d_test_rgb(0, 0, 0)},
    };
    // A small quad, so every corner is as far from the light as its centre.
    look(0.01f);
    whiteMaterial();
    device->setRenderState(D3DRS_COLORVERTEX, 0);
    for (const auto& row : rows) {
        // Clearing for each row keeps an earlier result from passing for this one. CLEAR is also
        // far enough from black that an undrawn quad fails the rows expecting no light.
        device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0);
        device->setLight(0, &row.light);
        device->lightEnable(0, 1);
        device->beginScene();
        quad(0.01f, -1.0f, 0xFFFFFFFFu);
        device->endScene();
        EXPECT_COLOUR_NEAR(centre(), row.expected, 2) << row.what;
    }
}

TEST_F(GlDrawTest, VertexColourAsMaterialSourceAndDepthOrder) {
    look(1.0f);
    whiteMaterial();
    D3dLight8 white = light_of(D3DLIGHT_DIRECTIONAL);
    white.diffuse = {1, 1, 1, 1};
    white.direction = {0, 0, -1};
    // Slot 2 is used with 0 and 1 never set, so the device must not count on lights starting at
    // slot 0.
    device->setLight(2, &white);
    device->lightEnable(2, 1);
    // COLORVERTEX with the diffuse source COLOR1 (the default): the vertex colour.
    device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0);
    device->beginScene();
    quad(1.0f, -1.0f, 0xFF00FF00u);
    device->endScene();
    EXPECT_COLOUR_NEAR(centre(), d3d_test_rgb(0, 255, 0), 2);
    // Without COLORVERTEX the material's white.
    device->setRenderState(D3DRS_COLORVERTEX, 0);
    // There is no clear here: the quad has the same depth as the last one and replaces it because
    // the default depth test passes on equal depth.
    device->beginScene();
    quad(1.0f, -1.0f, 0xFF00FF00u);
    device->endScene();
    EXPECT_COLOUR_NEAR(centre(), d3d_test_rgb(255, 255, 255), 2);

    // Unlit: the nearer of two quads shows, whichever is drawn last.
    device->setRenderState(D3DRS_LIGHTING, 0);
    device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0);
    device->beginScene();
    quad(0.5f, -1.0f, 0xFFFF0000u);
    // The farther quad comes second, at depth 0.2 against the stored 0.1, so blue must fail the
    // depth test.
    quad(0.5f, -2.0f, 0xFF0000FFu);
    device->endScene();
    EXPECT_COLOUR_NEAR(centre(), d3d_test_rgb(255, 0, 0), 2);
    // Outside both quads the clear colour.
    D3dFrame frame;
    ASSERT_EQ(device->readBackBuffer(&frame), D3D_OK);
    // Half-width 0.5 in a view of half-width 1 covers about pixels 16 to 47, so (2, 2) is
    // untouched and must match exactly.
    EXPECT_EQ(frame.at(2, 2), CLEAR);
}

} // namespace
